// The game's Windows-1251 table agrees with an independent one (Python's
// cp1251 codec, written out at build time) on every byte, and no character
// outside that mapping gets a byte.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "ui/Windows1251.h"

namespace {

// Byte to character; the bytes the code page leaves undefined are missing.
std::map<int, char32_t> ReferenceMapping() {
    std::map<int, char32_t> mapping;
    std::ifstream in(TOLLYRA_CP1251_MAPPING);
    std::string byte, character;
    while (in >> byte >> character)
        if (character != "-") mapping[std::stoi(byte, nullptr, 16)] = static_cast<char32_t>(std::stoul(character, nullptr, 16));
    return mapping;
}

TEST(CodepageTest, EveryByteDecodesAsTheReferenceSays) {
    const std::map<int, char32_t> reference = ReferenceMapping();
    ASSERT_GE(reference.size(), 255u) << "no mapping read from " << TOLLYRA_CP1251_MAPPING;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto found = reference.find(byte);
        const char32_t expected = found == reference.end() ? U'\uFFFD' : found->second;
        EXPECT_EQ(FromWindows1251Byte(static_cast<unsigned char>(byte)), expected);
    }
}

TEST(CodepageTest, ExactlyTheReferenceCharactersEncodeToTheirBytes) {
    const std::map<int, char32_t> reference = ReferenceMapping();
    ASSERT_GE(reference.size(), 255u);
    std::map<char32_t, int> bytes;
    for (const auto& [byte, character] : reference) bytes[character] = byte;
    int wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF && wrong < 10; ++c) {
        const auto found = bytes.find(c);
        const int expected = found == bytes.end() ? -1 : found->second;
        if (ToWindows1251Byte(c) != expected) {
            ++wrong;
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " gives " << ToWindows1251Byte(c)
                          << ", expected " << expected;
        }
    }
}

}  // namespace
