// Windows-1251, the code page of leader names, by a table of its own: Qt
// built without ICU (as for Windows) has no converter for it, and the two
// builds must agree on every byte.
#pragma once

// The character of a byte; U+FFFD for 0x98, the one byte the code page leaves
// undefined.
char32_t FromWindows1251Byte(unsigned char byte);

// The byte of a character, or -1 when the code page has none for it.
int ToWindows1251Byte(char32_t c);
