// Small helpers: file names that overwrite nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvel {

enum class TUniqueFileNameMode { ufForce, ufDate, ufSequence, ufSeq, ufSeries, ufNum };

// A set of TUniqueFileNameMode values.
class TUniqueFileNameModes {
 public:
  TUniqueFileNameModes(std::initializer_list<TUniqueFileNameMode> modes);
  bool Has(TUniqueFileNameMode mode) const;

 private:
  unsigned bits_ = 0;
};

// The extension of the last path component: from its last full stop on, the
// full stop included; empty when the component has no full stop or only a
// leading one (a hidden file's name).
std::string_view FileExtension(std::string_view path);

// `path` with its extension (as FileExtension finds it) replaced by
// `extension`; a name without one gets `extension` appended.
std::string ChangeFileExtension(std::string_view path, std::string_view extension);

// Whether anything stands at `name`: a file, a folder, or a symbolic link,
// dangling or not. Errors of the file system count as "nothing there".
bool FileNameTaken(const std::string& name);

// Whether a file or a folder exists at `path`, links followed. Errors of the
// file system count as "no file there".
bool FileExists(const std::string& path);

// `stem` followed by `ending`, with the last component of `stem` cut short,
// at a whole UTF-8 character, where the name would otherwise pass the 255
// bytes a folder entry may hold: a numbered name must not fail for being
// longer than the name it numbers.
std::string FittedFileName(std::string_view stem, std::string_view ending);

// The `number`th name of the sequence numbering: `wanted` itself for 0,
// otherwise `wanted` with "_" and the number in at least five digits before
// its extension ("report_00001.html", "plain_00002"), its stem shortened
// where the name would be too long (see FittedFileName).
std::string NumberedFileName(std::string_view wanted, unsigned number);

// A name at which nothing stands (see FileNameTaken: a link counts even when
// it leads nowhere). A free `wanted` name comes back unchanged unless ufForce
// is given; otherwise the extension is replaced by "_00001" plus the
// extension, counting up, or with ufDate by "_YYYY-MM-DD_HHMMSS" plus the
// extension. Creates nothing: another process may take the name before the
// caller writes it (CreateNewFile in util/new_file.h creates it safely).
std::string UniqueFileName(std::string_view wanted, TUniqueFileNameModes modes);

}  // namespace quorvel
