// Leader names live in memory and in the files as Windows-1251 bytes; the
// windows show and edit them as QString.
#pragma once

#include <QString>
#include <string>

QString FromWindows1251(const std::string& bytes);
// A character that Windows-1251 cannot hold, or a control character,
// becomes '?'.
std::string ToWindows1251(const QString& text);
