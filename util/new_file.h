// Files the program creates: each one new, never an existing file, never
// reached through a symbolic link, and never left half-written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "util/file_descriptor.h"
#include "util/text_lines.h"

namespace quorvel {

// A file that this process has just created and holds open for writing. When
// the object ends, the file is closed and, unless Keep() was called, removed:
// a file whose writing failed or was cut short by an error does not stay.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  const std::string& Name() const { return name_; }

  // Writes all of `bytes`. False with `Unable to write file "<name>": <reason>`
  // (SystemErrorText) in `message` when the system takes fewer: "... the disk
  // is full".
  [[nodiscard]] bool Write(std::string_view bytes, std::string& message);

  // Closes the file; false with the message of Write when closing reports an
  // error of a write before it.
  [[nodiscard]] bool Close(std::string& message);

  // The system's error (errno) of the last failed Write, Close or creation
  // into this object; 0 before one.
  int Error() const { return error_; }

  // The file stays when the object ends.
  void Keep() { kept_ = true; }

 private:
  friend bool CreateNewFile(std::string_view, NewFile&, std::string&,
                            const std::function<bool(const std::string&)>&);
  friend bool CreateFileNamed(std::string_view, NewFile&, std::string&);

  // Closes the file held, if any, and removes it unless it is kept.
  void Release();

  // Releases the file held and holds `descriptor`, the new file `name`.
  void Hold(FileDescriptor descriptor, std::string name);

  FileDescriptor descriptor_;
  std::string name_;
  bool kept_ = false;
  int error_ = 0;
};

// How messages name the system's error `error` (an errno value): "the disk is
// full" for ENOSPC, "over the disk quota" for EDQUOT, the system's own text
// otherwise ("Permission denied").
std::string SystemErrorText(int error);

// Whether `error` (an errno value) says that the file system has no room
// left: ENOSPC or EDQUOT.
bool IsNoRoomError(int error);

// Says whether a caller's own rule passes over `name`, although nothing
// stands at it.
using NamePassedOver = std::function<bool(const std::string&)>;

// Creates a new, empty file, open for writing in `file`, at the first name of
// the sequence numbering (NumberedFileName: `wanted`, then "_00001" before the
// extension, counting up) at which nothing stands, not even a symbolic link,
// and which `passed_over`, when given, does not pass over. The file is created
// with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0666 less the umask: a name that
// another process takes in the meantime is passed over as well, and no link is
// ever written through. False with `Unable to create file "<name>": <reason>`
// when a name cannot be created for another reason; `file` then holds what it
// held, and Error() gives the reason's error number.
[[nodiscard]] bool CreateNewFile(std::string_view wanted, NewFile& file, std::string& message,
                                 const NamePassedOver& passed_over = nullptr);

// Creates the new, empty file `name` itself, as CreateNewFile does but with no
// numbering: false with `Unable to create file "<name>": File exists` when
// anything stands at the name, a link included, and with the same message for
// other reasons; `file` then holds what it held, and Error() gives the error.
[[nodiscard]] bool CreateFileNamed(std::string_view name, NewFile& file, std::string& message);

// Writes `lines` as a text file (LinesText) created by CreateNewFile and puts
// its name in `name`. False with the message of CreateNewFile or of
// NewFile::Write or Close; a file that was created but not written
// completely is removed, and `name` is left unchanged.
[[nodiscard]] bool WriteNewTextFile(std::string_view wanted, const TextLines& lines,
                                    std::string& name, std::string& message,
                                    const NamePassedOver& passed_over = nullptr);

}  // namespace quorvel
