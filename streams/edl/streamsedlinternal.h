// Text helpers shared by the edit-list readers.
#pragma once

#include <string>

namespace streamsedl {

double ReadNumber(const char* text);
long long ReadWholeNumber(const std::string& text);
bool AllSpaces(const std::string& s);
std::string Trim(const std::string& s);
bool Contains(const std::string& s, const char* what);

}  // namespace streamsedl
