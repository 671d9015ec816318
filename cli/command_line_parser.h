// The command line: the option set read from COMMAND-LINE-SPECIFICATION, the
// options and free parameters given, and the help, version and debug output.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/application.h"
#include "util/text_lines.h"

namespace quorvel {

// One option the program accepts.
class TArgumentSpec {
 public:
  std::string ShortName;  // at most one character; empty when none
  std::string LongName;
  std::string Description;
  bool TakesValue = false;
  bool ValueRequired = true;

  // The name followed by ":" (required value), "::" (optional value) or
  // nothing; ShortOption is empty without a one-letter name.
  std::string ShortOption() const;
  std::string LongOption() const;

  // The option's line in the help: " -i, --input      Path to input HTML file";
  // the long name is padded to ten characters and never cut.
  std::string UsageLine() const;
};

// A list of strings that keeps insertion order, compares without regard to
// (ASCII) letter case and silently skips a string it already holds.
class HashedStringList {
 public:
  void Add(const std::string& item);
  bool Contains(const std::string& item) const;
  // The value of the first entry "name=value" whose name equals `name` (any
  // case): the text after its first "="; false, leaving `value`, when none.
  bool FindValue(const std::string& name, std::string& value) const;
  const std::vector<std::string>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }
  void Clear();

 private:
  std::vector<std::string> items_;
  std::unordered_set<std::string> folded_;              // every item, lower case
  std::unordered_map<std::string, std::size_t> names_;  // lower-case name -> index
};

class TCommandLineParse {
 public:
  explicit TCommandLineParse(Application& application, std::ostream& out);

  // Reads the option list, records and validates the arguments, reports
  // errors, and prints help, version or the debug listing when asked. Returns
  // false only when arguments were invalid and ContinueOnError is off; the
  // debug listing is then skipped.
  bool Parse();

  bool HasOption(const std::string& name) const;
  // Sets `value` to the option's recorded value ("" when none); returns HasOption.
  bool GetOptionValue(const std::string& name, std::string& value) const;

  // Prints the title, the resource `resource_name` and, for "HELP-TEXT", the
  // usage and option list; then asks the application to terminate.
  void ShowText(const std::string& resource_name);
  // Prints the listing of the accepted options, the options given, the parameters and
  // the validation errors. Changes nothing.
  void ShowDebugInfo();

  std::string ShortOptions;
  TextLines LongOptions;
  std::vector<std::unique_ptr<TArgumentSpec>> Specs;
  HashedStringList Options;
  HashedStringList Params;
  bool AddHelpOption = true;
  bool AddVersionOption = true;
  bool AddDebugOption = true;
  bool ContinueOnError = true;
  TextLines TextBuffer;

 private:
  // Whether some argument names `name`; the last such argument gives `value`.
  bool FindOption(const std::string& name, std::string& value) const;
  // Checks every argument; fills Params when `collect_params`. Returns the
  // error texts joined by LF ("" when all are valid).
  std::string Validate(bool collect_params);
  // Writes every TextBuffer item followed by LF, then one LF more.
  void PrintTextBuffer();

  Application& application_;
  std::ostream& out_;
};

}  // namespace quorvel
