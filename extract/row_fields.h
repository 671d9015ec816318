// The fields of one results row, and time texts.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Each parser empties its outputs first and fills them only when the cell
// matches; it returns whether it matched.

// "Ann SMITH123 parkruns" -> "Ann SMITH", "123". The name is the text before
// the first digit as a browser shows it: without the whitespace around it
// (the indentation that follows a name in the 2026 layout), and with one
// space for each run of whitespace inside it (a name wrapped in the markup).
bool ParseNameCell(std::string_view cell, std::string& name, std::string& run_count);

// "1:02:03New PB!" -> "1", "02", "03", "New PB!"; hours empty under an hour.
bool ParseTimeCell(std::string_view cell, std::string& hours, std::string& minutes,
                   std::string& seconds, std::string& note);

// "VM40-4465.43% age grade" -> "VM40-44", "65.43%", on a page whose words
// after the grade are `age_grade_words` ("age grade"; "SM30-3476.77%
// alterskorrigierte Leistung" on a German page), matched as literal text.
bool ParseAgeCell(std::string_view cell, std::string_view age_grade_words, std::string& category,
                  std::string& grade);

// "Male29" -> "Male"; "Männlich 1/46" -> "Männlich": the word that starts the
// gender cell as a browser shows it, up to a blank or a digit. A cell that
// shows as blank ("&nbsp;", U+00A0, other Unicode spaces) has none.
bool ParseGenderCell(std::string_view cell, std::string& gender);

// " <a>St Anne&#39;s RC</a>&nbsp;" -> "St Anne&#39;s RC": the club cell's text
// as a browser shows it, its runs of blanks (as in ParseGenderCell) one space
// each and none at either end; false when that leaves nothing.
bool ParseClubCell(std::string_view cell, std::string& club);

// "27:05", or "1:02:33" when `hours` is not empty; the texts go in unchanged.
std::string FormatTime(std::string_view hours, std::string_view minutes, std::string_view seconds);

// The time text of whole numbers: hours without padding and only when above
// 0, minutes and seconds with two digits.
std::string FormatTimeNumbers(int hours, int minutes, int seconds);

}  // namespace quorvel
