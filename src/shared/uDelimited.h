// Delimited lists: several option and script values hold a list in one string ("a|b|c").
#pragma once

#include <string>
#include <vector>

namespace tnx {

using TStringList = std::vector<std::string>;

constexpr char LIST_SEP_FOLDERS = '|';  // folder and mask lists
constexpr char LIST_SEP_FIXED = ',';    // fixed exclusion lists
constexpr char LIST_QUOTE = '"';

// Splits `text` into fields. Leading blanks and control characters are skipped; a field ends at
// the separator or at any character of code 32 or less, and runs of such characters between
// fields are skipped; a field that begins with a double quote runs to the matching closing quote
// (a doubled quote inside stands for one). Empty fields between two separators are kept, and a
// separator at the very end adds one empty field. A NUL character ends the text.
TStringList ParseDelimited(const std::string& text, char sep);

// Joins fields with the separator. A field holding a blank, a control character, a double quote
// or the separator is enclosed in double quotes with inner quotes doubled; a list of one empty
// field is written as two double quotes.
std::string JoinDelimited(const TStringList& fields, char sep);

// One field as JoinDelimited writes it.
std::string QuoteDelimitedField(const std::string& field, char sep);

}  // namespace tnx
