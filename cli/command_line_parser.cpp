/*
 * Parse turns the lines of the specification resource into Specs, derives ShortOptions and
 * LongOptions from them, and records in Options the value of each option the arguments give. A
 * help or version request then prints its text and ends the parse; otherwise Validate checks every
 * argument against the two derived lists and collects the free parameters in Params. FindOption
 * and Validate each walk the arguments on their own and share only the application's list.
 * HasOption and GetOptionValue read Options, so they have answers only after Parse, which appends
 * to its lists and is meant to run once per object.
 */
#include "cli/command_line_parser.h"

#include <string_view>

#include "util/resources.h"
#include "util/strings.h"

namespace quorvel {

namespace {

constexpr char kSpecificationResource[] = "COMMAND-LINE-SPECIFICATION";

// Drops leading and trailing characters with codes 0 to 32.
std::string Trim(std::string_view text) {
  // Without the cast, bytes of 128 and more would be negative where char is signed, and UTF-8 text
  // would be trimmed as blank.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// An option line of COMMAND-LINE-SPECIFICATION: one-letter name | long name | description
// [| takes a value [| value required]]; null when it has fewer than 3 fields.
std::unique_ptr<TArgumentSpec> SpecFromLine(const std::string& line) {
  const auto fields = SplitFields(line, '|');
  if (fields.size() < 3) {
    return nullptr;
  }
  auto option = std::make_unique<TArgumentSpec>();
  // substr also works on an empty field, which leaves the option without a one-letter name.
  option->ShortName = Trim(fields[0]).substr(0, 1);
  option->LongName = Trim(fields[1]);
  option->Description = Trim(fields[2]);
  option->TakesValue = fields.size() > 3 && AsciiUpper(Trim(fields[3])) == "TRUE";
  // A missing fifth field means the value is required; a field that is present must read TRUE in
  // any letter case. "o | output | Folder | TRUE | FALSE" therefore gives "o::" and "output::",
  // and without the last field "o:" and "output:".
  option->ValueRequired = fields.size() <= 4 || AsciiUpper(Trim(fields[4])) == "TRUE";
  return option;
}

// TakesValue stays false, so these options appear in ShortOptions and LongOptions without a colon.
std::unique_ptr<TArgumentSpec> BuiltInSpec(const char* short_name, const char* long_name,
                                           const char* description) {
  auto option = std::make_unique<TArgumentSpec>();
  option->ShortName = short_name;
  option->LongName = long_name;
  option->Description = description;
  return option;
}

std::string PadRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

bool StartsWithDash(const std::string& text) { return !text.empty() && text.front() == '-'; }

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    joined += (i > 0 ? "\n" : "") + texts[i];
  }
  return joined;
}

}  // namespace

std::string TArgumentSpec::ShortOption() const {
  if (ShortName.empty()) {
    return "";
  }
  return ShortName + (TakesValue ? (ValueRequired ? ":" : "::") : "");
}

std::string TArgumentSpec::LongOption() const {
  return LongName + (TakesValue ? (ValueRequired ? ":" : "::") : "");
}

std::string TArgumentSpec::UsageLine() const {
  if (ShortName.empty()) {
    // Five spaces take the place of " -x, ", so the long names line up in the help.
    return "     --" + PadRight(LongName, 10) + " " + Description;
  }
  return " -" + ShortName + ", --" + PadRight(LongName, 10) + " " + Description;
}

void HashedStringList::Add(const std::string& item) {
  const std::string folded = AsciiLower(item);
  if (!folded_.insert(folded).second) {
    return;
  }
  const auto equals = folded.find('=');
  if (equals != std::string::npos) {
    // items_.size() is the index the item gets from the push_back below. emplace keeps an existing
    // entry, so after "a=1" and "A=2" both items are listed but FindValue("a") gives "1".
    names_.emplace(folded.substr(0, equals), items_.size());
  }
  items_.push_back(item);
}

bool HashedStringList::Contains(const std::string& item) const {
  return folded_.count(AsciiLower(item)) > 0;
}

bool HashedStringList::FindValue(const std::string& name, std::string& value) const {
  const auto found = names_.find(AsciiLower(name));
  if (found == names_.end()) {
    return false;
  }
  const std::string& item = items_[found->second];
  // The value is cut from the item as it was added, so its letter case survives the lower-case
  // lookup.
  value = item.substr(item.find('=') + 1);
  return true;
}

// All three go together: names_ holds indexes into items_, and folded_ would otherwise refuse
// strings no longer listed.
void HashedStringList::Clear() {
  items_.clear();
  folded_.clear();
  names_.clear();
}

TCommandLineParse::TCommandLineParse(Application& application, std::ostream& out)
    : application_(application), out_(out) {}

bool TCommandLineParse::Parse() {
  TextLines lines;
  // When this yields no usable line, only the built-in options below are accepted.
  LoadResourceLines(kSpecificationResource, lines);
  for (const auto& line : lines) {
    if (auto option = SpecFromLine(line)) {
      Specs.push_back(std::move(option));
    }
  }
  if (AddHelpOption) {
    Specs.push_back(BuiltInSpec("h", "help", "Show this helpful message"));
  }
  if (AddVersionOption) {
    Specs.push_back(BuiltInSpec("v", "version", "Show version info"));
  }
  if (AddDebugOption) {
    Specs.push_back(BuiltInSpec("", "debug", "Enable debug info"));
  }

  // Both lists must be complete before Validate runs. Specs for i and o with required values, plus
  // the built-in ones, give ShortOptions "i:o:hv".
  ShortOptions.clear();
  LongOptions.clear();
  for (const auto& option : Specs) {
    ShortOptions += option->ShortOption();
    LongOptions.push_back(option->LongOption());
    std::string value;
    // The one-letter form is tried first, so "--input=b -i a" records "a" despite the order. An
    // empty ShortName must be left out, because the argument "--" would match it.
    const bool given = (!option->ShortName.empty() && FindOption(option->ShortName, value)) ||
                       FindOption(option->LongName, value);
    if (given) {
      // Stored under the long name, even without a value ("help="), so HasOption and
      // GetOptionValue must be asked for the long name.
      Options.Add(option->LongName + "=" + value);
    }
  }

  std::string unused;
  // Comes before Validate, so help is shown even beside invalid arguments, and it wins over
  // version. Params stays empty on this path; the caller learns of it from the application's
  // Terminated flag, as the result is true.
  if (AddHelpOption && (FindOption("h", unused) || FindOption("help", unused))) {
    ShowText("HELP-TEXT");
    return true;
  }
  if (AddVersionOption && (FindOption("v", unused) || FindOption("version", unused))) {
    ShowText("VERSION-TEXT");
    return true;
  }

  // This call fills Params; the debug listing passes false so that it adds nothing.
  const std::string errors = Validate(true);
  if (!errors.empty()) {
    TextBuffer.clear();
    TextBuffer.push_back("Error: EListError");
    TextBuffer.push_back(errors);
    PrintTextBuffer();
    // With ContinueOnError on, the errors are printed and Parse still returns true, so true does
    // not mean that every argument was valid.
    if (!ContinueOnError) {
      return false;
    }
  }

  if (AddDebugOption && FindOption("debug", unused)) {
    ShowDebugInfo();
  }
  return true;
}

bool TCommandLineParse::HasOption(const std::string& name) const {
  std::string value;
  return Options.FindValue(name, value);
}

bool TCommandLineParse::GetOptionValue(const std::string& name, std::string& value) const {
  // FindValue leaves `value` alone when it finds nothing, so it is emptied first.
  value.clear();
  return Options.FindValue(name, value);
}

void TCommandLineParse::ShowText(const std::string& resource_name) {
  TextBuffer.clear();
  TextBuffer.push_back("\n" + application_.Title() + "\n");
  TextLines lines;
  if (LoadResourceLines(resource_name, lines)) {
    TextBuffer.push_back(LinesText(lines));
  }
  if (resource_name == "HELP-TEXT") {
    TextBuffer.push_back("Usage: " + application_.ExeName() + " [options] [parameters]\n");
    TextBuffer.push_back("Options:");
    // Lists Specs in their order, the resource's options before the built-in ones; before Parse
    // has run the list is empty.
    for (const auto& option : Specs) {
      TextBuffer.push_back(option->UsageLine());
    }
  }
  PrintTextBuffer();
  application_.Terminate();
}

void TCommandLineParse::ShowDebugInfo() {
  TextBuffer.clear();
  TextBuffer.push_back("Command line argument specifications");
  TextBuffer.push_back("Short options: " + ShortOptions);
  TextBuffer.push_back("Long options: ");
  for (const auto& option : LongOptions) {
    TextBuffer.push_back("  " + option);
  }
  TextBuffer.push_back("Command line options:");
  TextBuffer.push_back(LinesText(Options.Items()));
  TextBuffer.push_back("Command line parameters:");
  TextBuffer.push_back(LinesText(Params.Items()));
  TextBuffer.push_back(Validate(false));
  PrintTextBuffer();
}

// An argument names an option when, after its first "-" and (long kind) a
// second "-" with everything from the first "=" cut off, exactly the name
// remains. A long-kind argument carries its value after "="; a short-kind one
// takes the next argument unless that begins with "-".
bool TCommandLineParse::FindOption(const std::string& name, std::string& value) const {
  const int count = application_.ParamCount();
  // Walks from the end so that the last of several matching arguments wins.
  for (int position = count; position >= 1; --position) {
    const std::string& argument = application_.ParamStr(position);
    // Skips free parameters, empty arguments and a lone "-", so `rest` below has at least one
    // character.
    if (argument.size() < 2 || argument.front() != '-') {
      continue;
    }
    std::string rest = argument.substr(1);
    const bool long_kind = rest.front() == '-';
    std::string attached;
    if (long_kind) {
      rest.erase(0, 1);
      const auto equals = rest.find('=');
      if (equals != std::string::npos) {
        // Only the first "=" separates: "--out=a=b" gives the name "out" and the value "a=b".
        attached = rest.substr(equals + 1);
        rest.erase(equals);
      }
    }
    if (rest != name) {
      continue;
    }
    if (long_kind) {
      value = attached;
    } else if (position < count && !StartsWithDash(application_.ParamStr(position + 1))) {
      value = application_.ParamStr(position + 1);
    } else {
      value.clear();
    }
    return true;
  }
  return false;
}

std::string TCommandLineParse::Validate(bool collect_params) {
  // Compares the whole text, colons included, so whether "name", "name:" or "name::" is found
  // tells if the option takes no value, a required one or an optional one.
  const auto long_option = [this](const std::string& option) {
    for (const auto& known : LongOptions) {
      if (known == option) {
        return true;
      }
    }
    return false;
  };
  const auto invalid = [](int position, const std::string& what) {
    return "Invalid option at position " + std::to_string(position) + ": \"" + what + "\"";
  };
  const auto needs_argument = [](int position, const std::string& what) {
    return "Option at position " + std::to_string(position) + " needs an argument : " + what;
  };

  std::vector<std::string> errors;
  const int count = application_.ParamCount();
  for (int position = 1; position <= count; ++position) {
    const std::string& argument = application_.ParamStr(position);
    if (!StartsWithDash(argument)) {
      if (collect_params) {
        Params.Add(argument);
      }
    } else if (argument == "-") {
      errors.push_back(invalid(position, argument));
    } else if (argument.rfind("--", 0) == 0) {
      std::string name = argument.substr(2);
      const auto equals = name.find('=');
      const bool has_value = equals != std::string::npos;
      if (has_value) {
        name.erase(equals);
      }
      if (long_option(name)) {
        if (has_value) {
          errors.push_back("Option at position " + std::to_string(position) +
                           " does not allow an argument: " + name);
        }
      } else if (long_option(name + ":")) {
        // Only the "=" counts: "--input=" passes with an empty value, while "--input a.html" is an
        // error because the long form does not take the next argument.
        if (!has_value) {
          errors.push_back(needs_argument(position, name));
        }
      } else if (!long_option(name + "::")) {
        errors.push_back(invalid(position, name));
      }
    } else {
      // A group of one-letter options; a letter followed by ":" in
      // ShortOptions takes a value, "::" an optional one.
      const bool next_usable = position < count && !application_.ParamStr(position + 1).empty() &&
                               !StartsWithDash(application_.ParamStr(position + 1));
      bool takes_value = false;
      for (std::size_t i = 1; i < argument.size(); ++i) {
        const char letter = argument[i];
        // A colon is a marker in ShortOptions, not an option, so it must not be looked up as a
        // letter.
        const auto found = letter == ':' ? std::string::npos : ShortOptions.find(letter);
        if (found == std::string::npos) {
          errors.push_back(invalid(position, std::string(1, letter)));
          continue;
        }
        if (found + 1 < ShortOptions.size() && ShortOptions[found + 1] == ':') {
          takes_value = true;
          const bool optional = found + 2 < ShortOptions.size() && ShortOptions[found + 2] == ':';
          const bool last = i + 1 == argument.size();
          // A required value can only be the next argument, so its letter must end the group. With
          // "i:o:hv", "-hi a.html" is valid, but in "-ih a.html" the i is followed by h and is
          // reported.
          if (!optional && (!last || !next_usable)) {
            errors.push_back(needs_argument(position, std::string(1, letter)));
          }
        }
      }
      if (takes_value && next_usable) {
        ++position;  // the value is not a free parameter
      }
    }
  }
  return Join(errors);
}

void TCommandLineParse::PrintTextBuffer() {
  for (const auto& item : TextBuffer) {
    out_ << item << '\n';
  }
  // TextBuffer keeps its items after printing, so each caller clears it before filling it.
  out_ << '\n';
  out_.flush();
}

}  // namespace quorvel
