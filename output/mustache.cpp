#include "output/mustache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The template becomes a flat list of tokens in which every section knows
// where its closing tag is; that list is the tree. Both parsing and rendering
// walk it with explicit stacks, so nesting depth costs memory, not call depth.
enum class TokenKind : unsigned char {
  kText,        // template text; a piece ends at the first line feed it holds
  kVariable,    // {{name}}
  kUnescaped,   // {{{name}}} and {{&name}}
  kSection,     // {{#name}}
  kInverted,    // {{^name}}
  kClose,       // {{/name}}
  kComment,     // {{! ...}}
  kPartial,     // {{>name}}: no partials are registered, so it prints nothing
  kDelimiters,  // {{=<% %>=}}
};

struct Token {
  TokenKind kind = TokenKind::kText;
  bool dropped = false;     // text on a standalone line
  std::string_view text;    // the text, or the tag's name without its spaces
  std::size_t offset = 0;   // where the tag starts in the template
  std::size_t partner = 0;  // a section's closing tag; a closing tag's section
};

constexpr std::string_view kTagSpaces = " \t";

// Sections nested in one another multiply their output: a handful of levels
// over a long list makes gigabytes, so a draft has bounds. The size is
// looked at as the draft grows; the steps (tokens rendered and objects
// looked in for names) bound sections that repeat without adding text; the
// nesting depth is settled when the template is read.
constexpr std::size_t kMaxRenderedSize = std::size_t{64} << 20;
constexpr char kMaxRenderedSizeText[] = "64 MB";
constexpr std::size_t kMaxRenderSteps = std::size_t{64} << 20;
constexpr char kMaxRenderStepsText[] = "64 million";
constexpr std::size_t kMaxSectionDepth = 1000;

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(kTagSpaces);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(kTagSpaces);
  return text.substr(first, last - first + 1);
}

// "line L, column C" of the byte at `offset`; columns count UTF-8 characters.
std::string Position(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool Fail(std::string_view text, std::size_t offset, const std::string& fault, std::string& error) {
  error = "error at " + Position(text, offset) + ": " + fault;
  return false;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

bool HoldsLineFeed(std::string_view text, std::size_t from, std::size_t to) {
  return std::memchr(text.data() + from, '\n', to - from) != nullptr;
}

// Adds `text` as pieces that each end at a line feed (the last may not), so
// that the standalone pass sees whole lines.
void AddText(std::string_view text, std::vector<Token>& tokens) {
  while (!text.empty()) {
    const auto line_feed = text.find('\n');
    const auto length = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    Token token;
    token.text = text.substr(0, length);
    tokens.push_back(token);
    text.remove_prefix(length);
  }
}

// The delimiters in force and the closing markers derived from them.
struct Delimiters {
  std::string open = "{{";
  std::string close = "}}";
  std::string brace_close = "}}}";   // ends {{{name}}}
  std::string equals_close = "=}}";  // ends {{=<% %>=}}

  // Takes "<% %>" (two delimiters separated by spaces, without "=" in them).
  bool Change(std::string_view content) {
    content = TrimSpaces(content);
    const auto gap = content.find_first_of(kTagSpaces);
    if (gap == std::string_view::npos) {
      return false;
    }
    const auto new_open = content.substr(0, gap);
    const auto new_close = TrimSpaces(content.substr(gap));
    if (new_close.find_first_of(kTagSpaces) != std::string_view::npos ||
        new_open.find('=') != std::string_view::npos ||
        new_close.find('=') != std::string_view::npos) {
      return false;
    }
    open = new_open;
    close = new_close;
    brace_close = "}" + close;
    equals_close = "=" + close;
    return true;
  }
};

// Reads the template into tokens, pairing every section with its closing
// tag. A tag other than a comment must end on the line where it starts.
bool Tokenize(std::string_view text, std::vector<Token>& tokens, std::string& error) {
  Delimiters delimiters;
  std::vector<std::size_t> open_sections;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto tag = text.find(delimiters.open, pos);
    AddText(text.substr(pos, tag == std::string_view::npos ? text.size() - pos : tag - pos),
            tokens);
    if (tag == std::string_view::npos) {
      break;
    }
    const auto body = tag + delimiters.open.size();
    const char sigil = body < text.size() ? text[body] : '\0';
    Token token;
    token.offset = tag;
    std::string_view closer = delimiters.close;
    switch (sigil) {
      case '{':
        token.kind = TokenKind::kUnescaped;
        closer = delimiters.brace_close;
        break;
      case '&':
        token.kind = TokenKind::kUnescaped;
        break;
      case '#':
        token.kind = TokenKind::kSection;
        break;
      case '^':
        token.kind = TokenKind::kInverted;
        break;
      case '/':
        token.kind = TokenKind::kClose;
        break;
      case '!':
        token.kind = TokenKind::kComment;
        break;
      case '>':
        token.kind = TokenKind::kPartial;
        break;
      case '=':
        token.kind = TokenKind::kDelimiters;
        closer = delimiters.equals_close;
        break;
      default:
        token.kind = TokenKind::kVariable;
        break;
    }
    const auto name_start = token.kind == TokenKind::kVariable ? body : body + 1;
    const auto end = text.find(closer, name_start);
    if (end == std::string_view::npos ||
        (token.kind != TokenKind::kComment && HoldsLineFeed(text, name_start, end))) {
      if (token.kind == TokenKind::kComment) {
        return Fail(text, tag, "comment is not closed", error);
      }
      if (token.kind == TokenKind::kDelimiters) {
        const auto plain_end = text.find(delimiters.close, name_start);
        if (plain_end != std::string_view::npos && !HoldsLineFeed(text, name_start, plain_end)) {
          return Fail(text, tag,
                      "malformed delimiter change " +
                          Quoted(text.substr(tag, plain_end + delimiters.close.size() - tag)),
                      error);
        }
      }
      return Fail(text, tag, "tag is not closed", error);
    }
    pos = end + closer.size();
    const auto whole_tag = text.substr(tag, pos - tag);
    token.text = TrimSpaces(text.substr(name_start, end - name_start));

    if (token.kind == TokenKind::kDelimiters) {
      if (!delimiters.Change(token.text)) {
        return Fail(text, tag, "malformed delimiter change " + Quoted(whole_tag), error);
      }
    } else if (token.kind != TokenKind::kComment && token.text.empty()) {
      return Fail(text, tag, "empty tag " + Quoted(whole_tag), error);
    }

    if (token.kind == TokenKind::kSection || token.kind == TokenKind::kInverted) {
      if (open_sections.size() == kMaxSectionDepth) {
        return Fail(text, tag,
                    "section " + Quoted(token.text) + " is nested more than " +
                        std::to_string(kMaxSectionDepth) + " deep",
                    error);
      }
      open_sections.push_back(tokens.size());
    } else if (token.kind == TokenKind::kClose) {
      if (open_sections.empty()) {
        return Fail(text, tag, "closing tag " + Quoted(token.text) + " has no open section", error);
      }
      Token& section = tokens[open_sections.back()];
      if (section.text != token.text) {
        return Fail(text, tag,
                    "closing tag " + Quoted(token.text) + " does not match section " +
                        Quoted(section.text) + " opened at " + Position(text, section.offset),
                    error);
      }
      section.partner = tokens.size();
      token.partner = open_sections.back();
      open_sections.pop_back();
    }
    tokens.push_back(token);
  }
  if (!open_sections.empty()) {
    const Token& section = tokens[open_sections.back()];
    return Fail(text, section.offset, "section " + Quoted(section.text) + " is never closed",
                error);
  }
  return true;
}

// A line that holds nothing but spaces and one or more tags other than
// variables leaves no trace: its spaces and its line feed are dropped.
void DropStandaloneLines(std::vector<Token>& tokens) {
  std::size_t line_start = 0;
  while (line_start < tokens.size()) {
    std::size_t line_end = line_start;  // one past the line's last token
    bool standalone = true;
    bool has_tag = false;
    while (line_end < tokens.size()) {
      const Token& token = tokens[line_end++];
      if (token.kind == TokenKind::kText) {
        std::string_view content = token.text;
        const bool ends_line = !content.empty() && content.back() == '\n';
        if (ends_line) {
          content.remove_suffix(1);
        }
        if (content.find_first_not_of(' ') != std::string_view::npos) {
          standalone = false;
        }
        if (ends_line) {
          break;
        }
      } else if (token.kind == TokenKind::kVariable || token.kind == TokenKind::kUnescaped) {
        standalone = false;
      } else {
        has_tag = true;
      }
    }
    if (standalone && has_tag) {
      for (std::size_t i = line_start; i < line_end; ++i) {
        tokens[i].dropped = tokens[i].kind == TokenKind::kText;
      }
    }
    line_start = line_end;
  }
}

// The stack of context values; names resolve only in objects, which are
// also kept on a stack of their own so that a deep pile of booleans or
// strings does not slow every lookup.
class ContextStack {
 public:
  explicit ContextStack(const Context& root) { Push(&root); }

  void Push(const Context* value) {
    values_.push_back(value);
    if (value->is_object()) {
      objects_.push_back(value);
    }
  }

  void Pop() {
    if (values_.back()->is_object()) {
      objects_.pop_back();
    }
    values_.pop_back();
  }

  // The value of `name` in the topmost value in which the whole dotted name
  // resolves, "." being the top value itself; nullptr when none has it.
  // `looked_in` counts the objects looked in, the lookup's cost.
  const Context* Lookup(std::string_view name, std::size_t& looked_in) const {
    if (name == ".") {
      return values_.back();
    }
    for (auto object = objects_.rbegin(); object != objects_.rend(); ++object) {
      ++looked_in;
      if (const Context* found = Resolve(**object, name)) {
        return found;
      }
    }
    return nullptr;
  }

 private:
  static const Context* Member(const Context& object, std::string_view member) {
    for (const auto& [key, value] : object.get_ref<const Context::object_t&>()) {
      if (key == member) {
        return &value;
      }
    }
    return nullptr;
  }

  static const Context* Resolve(const Context& object, std::string_view name) {
    const Context* current = &object;
    while (true) {
      if (!current->is_object()) {
        return nullptr;
      }
      const auto dot = name.find('.');
      current = Member(*current, name.substr(0, dot));
      if (current == nullptr || dot == std::string_view::npos) {
        return current;
      }
      name.remove_prefix(dot + 1);
    }
  }

  std::vector<const Context*> values_;
  std::vector<const Context*> objects_;
};

// Whether a plain section over `value` shows its content.
bool IsShown(const Context* value) {
  if (value == nullptr || value->is_null()) {
    return false;
  }
  if (value->is_array()) {
    return !value->empty();
  }
  if (value->is_boolean()) {
    return value->get<bool>();
  }
  return true;
}

void AppendEscaped(std::string_view text, std::string& output) {
  for (const char c : text) {
    switch (c) {
      case '&':
        output += "&amp;";
        break;
      case '<':
        output += "&lt;";
        break;
      case '>':
        output += "&gt;";
        break;
      case '"':
        output += "&quot;";
        break;
      default:
        output += c;
        break;
    }
  }
}

bool AppendVariable(std::string_view text, const Token& token, const Context* value,
                    std::string& output, std::string& error) {
  if (value == nullptr || value->is_null()) {
    return true;
  }
  if (value->is_object() || value->is_array()) {
    return Fail(text, token.offset,
                "variable " + Quoted(token.text) + " is " +
                    (value->is_object() ? "an object" : "an array") + " and cannot be printed",
                error);
  }
  if (value->is_boolean()) {
    output += value->get<bool>() ? "True" : "False";
  } else if (value->is_string()) {
    const auto& string = value->get_ref<const Context::string_t&>();
    if (token.kind == TokenKind::kVariable) {
      AppendEscaped(string, output);
    } else {
      output += string;
    }
  } else {
    output += value->dump();  // a number: integers as plain digits
  }
  return true;
}

bool Render(std::string_view text, const std::vector<Token>& tokens, const Context& context,
            std::string& output, std::string& error) {
  struct OpenSection {
    std::size_t section = 0;         // token index of the opening tag
    const Context* array = nullptr;  // the array being repeated over, if any
    std::size_t element = 0;         // the current element of `array`
    bool pushed = false;             // whether a value went onto the stack
  };
  ContextStack stack(context);
  std::vector<OpenSection> open_sections;
  // Past a bound, the error names the section that is repeating, else the
  // innermost open one, else the token at which the bound was passed.
  const auto stop = [&](std::size_t at, const std::string& section_fault,
                        const std::string& fault) {
    auto open = std::find_if(open_sections.rbegin(), open_sections.rend(),
                             [](const OpenSection& o) { return o.array != nullptr; });
    if (open == open_sections.rend() && !open_sections.empty()) {
      open = open_sections.rbegin();
    }
    if (open == open_sections.rend()) {
      return Fail(text, tokens[at].offset, fault, error);
    }
    const Token& section = tokens[open->section];
    return Fail(text, section.offset, "section " + Quoted(section.text) + " " + section_fault,
                error);
  };
  const auto too_large = [&](std::size_t at) {
    return stop(at, std::string("makes the draft larger than ") + kMaxRenderedSizeText,
                std::string("the draft grows larger than ") + kMaxRenderedSizeText);
  };
  std::size_t steps = 0;
  std::size_t i = 0;
  while (i < tokens.size()) {
    if (++steps > kMaxRenderSteps) {
      return stop(i,
                  std::string("repeats too often: rendering stopped after ") + kMaxRenderStepsText +
                      " steps",
                  "rendering takes too many steps");
    }
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::kText:
        if (!token.dropped) {
          output += token.text;
          if (output.size() > kMaxRenderedSize) {
            return too_large(i);
          }
        }
        ++i;
        break;
      case TokenKind::kVariable:
      case TokenKind::kUnescaped:
        if (!AppendVariable(text, token, stack.Lookup(token.text, steps), output, error)) {
          return false;
        }
        if (output.size() > kMaxRenderedSize) {
          return too_large(i);
        }
        ++i;
        break;
      case TokenKind::kSection:
      case TokenKind::kInverted: {
        const Context* value = stack.Lookup(token.text, steps);
        const bool shown = IsShown(value) == (token.kind == TokenKind::kSection);
        if (!shown) {
          i = token.partner + 1;
          break;
        }
        OpenSection open{i};
        if (token.kind == TokenKind::kSection) {
          if (value->is_array()) {
            open.array = value;
            value = &value->front();
          }
          stack.Push(value);
          open.pushed = true;
        }
        open_sections.push_back(open);
        ++i;
        break;
      }
      case TokenKind::kClose: {
        OpenSection& open = open_sections.back();
        if (open.array != nullptr && ++open.element < open.array->size()) {
          stack.Pop();
          stack.Push(&(*open.array)[open.element]);
          i = open.section + 1;
          break;
        }
        if (open.pushed) {
          stack.Pop();
        }
        open_sections.pop_back();
        ++i;
        break;
      }
      case TokenKind::kComment:
      case TokenKind::kPartial:
      case TokenKind::kDelimiters:
        ++i;
        break;
    }
  }
  return true;
}

}  // namespace

bool RenderMustache(std::string_view template_text, const Context& context, std::string& output,
                    std::string& error) {
  output.clear();
  std::vector<Token> tokens;
  if (!Tokenize(template_text, tokens, error)) {
    return false;
  }
  DropStandaloneLines(tokens);
  output.reserve(template_text.size() + template_text.size() / 2);
  if (!Render(template_text, tokens, context, output, error)) {
    output.clear();
    return false;
  }
  return true;
}

}  // namespace quorvel
