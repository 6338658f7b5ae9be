// SHA-256 of a byte string, as the lower-case hex text that sha256sum
// prints: the format of the records in the player's .placed folder.
#pragma once

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view data);
