#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "settings/KeyerSettings.h"

namespace vorel::cli {

// The settings by the names vorel-cli shows and takes: the plain fields of
// KeyerSettings in declaration order, Texts1..Texts12, StartId.Enabled,
// StartId.Wpm, StopId.Enabled, StopId.Wpm.

// Prints every setting as NAME=VALUE, one a line (booleans 0/1, texts as they
// are, in UTF-8).
void PrintSettings(const settings::KeyerSettings& s, std::ostream& out);

// Applies one "NAME=VALUE" of --set, taking what the dialogs take: a text in
// UTF-8, made upper case as typing does, of at most 70 characters the text
// dialog accepts; an identification speed of 6, 9, 12 or 15; a StartTime of
// HHMMSS or empty; any other number or boolean that fits its field.
// Texts11 and Texts12 also set the identification texts, and either
// identification speed sets both (the file holds one). Throws UsageError
// naming an unknown NAME or a bad VALUE and why.
void ApplySetting(settings::KeyerSettings& s, std::string_view assignment);

// A text given in UTF-8 as the stored texts hold it: Latin-1, made capitals
// as typing into the text dialog does. Throws UsageError naming name when it
// is no UTF-8 or holds a character outside Latin-1.
std::string TypedText(std::string_view name, std::string_view value);

// A text as the text dialog takes it: TypedText, at most capacity characters,
// each one the dialog's OK accepts. Throws UsageError naming name otherwise.
std::string CwText(std::string_view name, std::string_view value, std::size_t capacity);

}  // namespace vorel::cli
