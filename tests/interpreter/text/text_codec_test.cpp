#include "text/text_codec.h"

#include "support/byte_strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using kvs::test::Bytes;
using kvs::test::Hex;
using namespace Qt::Literals::StringLiterals;
using kvs::DecodeCp932;
using kvs::DecodeScriptBytes;
using kvs::EncodeCp932;
using kvs::IsValidUtf8;

// A readable form for failure messages: "U+3042 U+F7ED".
std::string Units(QStringView s) {
    std::string out;
    char buf[8];
    for (const QChar c : s) {
        std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c.unicode()));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

QString Chars(std::initializer_list<char16_t> units) {
    QString out;
    for (const char16_t u : units)
        out.append(QChar(u));
    return out;
}

QString RawByte(int b) {
    return QString(QChar(char16_t(0xF700 + b)));
}

// --- CP932: lossless round trip -------------------------------------------------------------

TEST(Cp932, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const QByteArray bytes = Bytes({b});
        const QString text = DecodeCp932(bytes);
        EXPECT_EQ(text.size(), 1) << Hex(bytes);
        EXPECT_EQ(Hex(EncodeCp932(text)), Hex(bytes)) << Units(text);
    }
}

TEST(Cp932, EveryBytePairRoundTrips) {
    int failures = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const QByteArray bytes = Bytes({first, second});
            const QString text = DecodeCp932(bytes);
            const QByteArray back = EncodeCp932(text);
            // A code that repeats a character comes back as the character's preferred code.
            const bool duplicate = text.size() == 1 && DecodeCp932(back) == text;
            if (back != bytes && !duplicate && ++failures <= 20) {
                ADD_FAILURE() << Hex(bytes) << " -> " << Units(text) << " -> " << Hex(back);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Cp932, RandomByteStringsRoundTrip) {
    std::mt19937 rng(20240613);
    std::uniform_int_distribution<int> length(0, 64);
    // Half the bytes from the lead/trail-heavy upper half, so that pairs, broken pairs and
    // runs of lead bytes all occur.
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> highByte(0x80, 0xFF);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) {
            int b = k % 2 ? anyByte(rng) : highByte(rng);
            // Rows that hold characters twice re-encode to the preferred code; leave them out
            // so that the bytes must come back exactly.
            if (b == 0x87 || b == 0xED || b == 0xEE || b >= 0xFA) b = 0x82;
            bytes.append(char(b));
        }
        const QString text = DecodeCp932(bytes);
        ASSERT_EQ(Hex(EncodeCp932(text)), Hex(bytes)) << Units(text);
    }
}

// The double-byte repertoire is fixed: 6,879 JIS X 0208 codes, 83 in NEC row 13, 374
// NEC-selected IBM extensions, 388 IBM extensions and 1,880 user-defined codes. Every
// other pair starts with its lead byte kept raw.
TEST(Cp932, EveryDefinedPairDecodesToOneCharacter) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const QString text = DecodeCp932(Bytes({lead, trail}));
            if (text.size() == 1) {
                ++characters;
                const char16_t c = text[0].unicode();
                EXPECT_FALSE(c >= 0xF700 && c <= 0xF7FF) << Hex(Bytes({lead, trail}));
                EXPECT_FALSE(QChar::isSurrogate(c));
            } else {
                ASSERT_EQ(text.size(), 2) << Hex(Bytes({lead, trail}));
                EXPECT_EQ(text[0], RawByte(lead)[0]) << Hex(Bytes({lead, trail}));
            }
        }
    }
    EXPECT_EQ(characters, 9604);
}

// --- CP932: decoding ------------------------------------------------------------------------

TEST(Cp932, DecodesKnownCodes) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"", QString()},
        {"Ab9 \t\r\n", u"Ab9 \t\r\n"_s},
        {"\x5C", u"\\"_s}, // backslash, not yen
        {"\x7E", u"~"_s},  // tilde, not overline
        {Bytes({0x00, 0x1A, 0x1C, 0x7F}), Chars({0x00, 0x1A, 0x1C, 0x7F})},
        {"\x82\xA0", u"あ"_s},
        {"\x88\x9F", u"亜"_s},
        {"\x81\x40", Chars({0x3000})},         // ideographic space
        {"\x81\x5C", Chars({0x2015})},         // horizontal bar
        {"\x81\x5F", Chars({0xFF3C})},         // full-width backslash
        {"\x81\x60", Chars({0xFF5E})},         // full-width tilde
        {"\x81\x61", Chars({0x2225})},         // parallel to
        {"\x81\x7C", Chars({0xFF0D})},         // full-width hyphen-minus
        {"\x81\x91", Chars({0xFFE0})},         // full-width cent
        {"\x81\xCA", Chars({0xFFE2})},         // full-width not
        {"\xB1\xDF", Chars({0xFF71, 0xFF9F})}, // half-width katakana
        {"\x87\x40", u"①"_s},                  // NEC row 13
        {"\x87\x54", Chars({0x2160})},         // Roman numeral one
        {"\x87\x82", Chars({0x2116})},         // numero
        {"\xFA\x40", Chars({0x2170})},         // IBM small Roman one
        {"\xFA\x5C", Chars({0x7E8A})},         // IBM extension 纊
        {"\xFC\x4B", Chars({0x9ED1})},         // last IBM extension
        {"\xF0\x40", Chars({0xE000})},         // user-defined area
        {"\xF9\xFC", Chars({0xE757})},
        {"\x82\xA0\x41\x82\xA2", u"あAい"_s},
        // A pair is taken greedily: 0x81 0x81 is "＝", the next 0x40 is "@".
        {"\x81\x81\x40", Chars({0xFF1D, u'@'})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(DecodeCp932(c.bytes)), Units(c.text)) << Hex(c.bytes);
        EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.bytes)) << Units(c.text);
    }
}

TEST(Cp932, UndefinedBytesDecodeToRawByteCharacters) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"\x80", RawByte(0x80)},
        {"\xA0", RawByte(0xA0)},
        {"\xFD\xFE\xFF", RawByte(0xFD) + RawByte(0xFE) + RawByte(0xFF)},
        // A lead byte at the end, or before a byte that cannot follow it; decoding goes on
        // with that next byte.
        {"\x81", RawByte(0x81)},
        {"a\xE0", u"a"_s + RawByte(0xE0)},
        {"\x81\x20", RawByte(0x81) + u" "_s},
        {"\x81\x7F", RawByte(0x81) + Chars({0x7F})},
        {"\x81\xFD", RawByte(0x81) + RawByte(0xFD)},
        {"\x82\x0A", RawByte(0x82) + u"\n"_s},
        // A valid trail in an unassigned position: row 0x85 and the end of row 0x82. The
        // trail may itself start a pair: 0xF2 0x82 is in the user-defined area.
        {"\x85\x40", RawByte(0x85) + u"@"_s},
        {"\x82\xF2\x82\xA0", RawByte(0x82) + Chars({0xE1B9}) + RawByte(0xA0)},
        // Lead bytes in a row: each pairs with the next when that makes a character.
        {"\x85\x82\xA0", RawByte(0x85) + u"あ"_s},
        {"\x81\x81", Chars({0xFF1D})},
        {"\xFC\xFC", RawByte(0xFC) + RawByte(0xFC)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(DecodeCp932(c.bytes)), Units(c.text)) << Hex(c.bytes);
        EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.bytes)) << Units(c.text);
    }
}

// Codes that repeat a character stored elsewhere in CP932 decode to that character; the
// character encodes to its preferred code.
TEST(Cp932, DuplicateCodesDecodeToTheirCharacter) {
    struct Case {
        QByteArray duplicate;
        QByteArray preferred; // the code the character itself encodes to
        char16_t character;
    };
    const Case cases[] = {
        {"\xED\x40", "\xFA\x5C", 0x7E8A}, // NEC-selected IBM extension / IBM extension
        {"\xEE\xEF", "\xFA\x40", 0x2170}, // small Roman one
        {"\xEE\xF9", "\x81\xCA", 0xFFE2}, // full-width not, three codes
        {"\xFA\x54", "\x81\xCA", 0xFFE2},
        {"\xFA\x4A", "\x87\x54", 0x2160}, // Roman one: NEC row 13 wins over IBM
        {"\xFA\x58", "\x87\x8A", 0x3231}, // parenthesised stock-company sign
        {"\x87\x90", "\x81\xE0", 0x2252}, // NEC row 13 / JIS row 2
        {"\x87\x9A", "\x81\xE6", 0x2235}, // because, three codes
        {"\xFA\x5B", "\x81\xE6", 0x2235},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(DecodeCp932(c.duplicate)), Units(Chars({c.character}))) << Hex(c.duplicate);
        EXPECT_EQ(Units(DecodeCp932(c.preferred)), Units(Chars({c.character}))) << Hex(c.preferred);
        EXPECT_EQ(Hex(EncodeCp932(Chars({c.character}))), Hex(c.preferred));
    }
    EXPECT_EQ(Units(DecodeCp932("\x87\x90\x82\xA0")), Units(Chars({0x2252}) + u"あ"_s));
}

// --- CP932: encoding ------------------------------------------------------------------------

TEST(Cp932, CharactersWithoutACodeBecomeQuestionMarks) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {Chars({0x00A5}), "?"}, // yen sign: no best-fit to 0x5C
        {Chars({0x203E}), "?"}, // overline: no best-fit to 0x7E
        {Chars({0x20AC}), "?"}, // euro
        {Chars({0x301C}), "?"}, // wave dash (JIS mapping of 0x8160)
        {Chars({0x2014}), "?"}, // em dash (JIS mapping of 0x815C)
        {Chars({0x0080}), "?"},
        {Chars({0x00E9}), "?"},
        {Chars({0x200B}), "?"}, // default-ignorable: not dropped
        {Chars({0xFEFF}), "?"},
        {Chars({0xF86F}), "?"}, // one-way private-use mapping in ICU
        {Chars({0xE758}), "?"}, // just past the user-defined area
        {Chars({0xFFFD}), "?"},
        {Chars({0xD83D, 0xDE00}), "?"}, // one character outside the BMP
        {Chars({0xD800}), "?"},         // lone surrogates
        {Chars({0xDC00}), "?"},
        {Chars({0xDC00, 0xD800}), "??"},
        {Chars({u'a', 0xD800, u'b', 0xD83D, 0xDE00, u'c'}), "a?b?c"},
        {u"€は"_s, "?\x82\xCD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.bytes)) << Units(c.text);
    }
}

TEST(Cp932, RawByteCharactersEncodeToTheirByte) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Hex(EncodeCp932(RawByte(b))), Hex(Bytes({b})));
    }
}

// Encoding uses round-trip mappings only: whatever a character encodes to decodes back to it.
TEST(Cp932, EveryEncodableCharacterDecodesBackToItself) {
    int encodable = 0;
    for (int u = 0; u < 0x10000; ++u) {
        if (QChar::isSurrogate(char16_t(u)) || (u >= 0xF700 && u <= 0xF7FF)) continue;
        const QString text = Chars({char16_t(u)});
        const QByteArray bytes = EncodeCp932(text);
        if (bytes == "?" && u != '?') continue;
        ++encodable;
        EXPECT_EQ(Units(DecodeCp932(bytes)), Units(text)) << Hex(bytes);
    }
    // ASCII, 63 half-width katakana and one character per double-byte code that is not a
    // duplicate.
    EXPECT_EQ(encodable, 128 + 63 + 9604 - 398);
}

// --- UTF-8 validation -----------------------------------------------------------------------

TEST(Utf8, Validation) {
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII\r\n", true},
        {Bytes({0x00}), true},
        {"\xC2\x80", true}, // U+0080, smallest two-byte form
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},     // U+0800
        {"\xE3\x81\x82", true},     // あ
        {"\xED\x9F\xBF", true},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},     // U+E000, just above them
        {"\xEF\xBF\xBF", true},     // U+FFFF
        {"\xF0\x90\x80\x80", true}, // U+10000
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"\xEF\xBB\xBF"
         "a",
         true},
        {"\x80", false}, // stray continuation byte
        {"a\xBF", false},
        {"\xC0\x80", false},                 // overlong NUL
        {"\xC1\xBF", false},                 // overlong U+007F
        {"\xE0\x9F\xBF", false},             // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false},         // overlong U+FFFF
        {"\xED\xA0\x80", false},             // U+D800
        {"\xED\xBF\xBF", false},             // U+DFFF
        {"\xED\xA0\xBD\xED\xB8\x80", false}, // surrogate pair spelt as two code points
        {"\xF4\x90\x80\x80", false},         // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
        {"\xFE", false},
        {"\xFF", false},
        {"\xE3\x81", false}, // truncated at the end
        {"\xE3\x81"
         "a",
         false}, // truncated before ASCII
        {"\xC3", false},
        {"\xF0\x9F\x98", false},
        {"\x82\xA0", false}, // CP932 あ
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << Hex(c.bytes);
}

// --- script files ---------------------------------------------------------------------------

TEST(ScriptBytes, EncodingDetection) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"", QString()},
        {"print 1\r\n", u"print 1\r\n"_s},
        // UTF-8 without and with BOM; line breaks untouched.
        {"\xE3\x81\x82\r\n\xE3\x81\x84\n", u"あ\r\nい\n"_s},
        {"\xEF\xBB\xBF\xE3\x81\x82\r\n", u"あ\r\n"_s},
        {"\xEF\xBB\xBF", QString()},
        // Only the first BOM is the file's; a second one is text.
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", Chars({0xFEFF, u'x'})},
        // With a BOM the file is UTF-8 even when damaged.
        {"\xEF\xBB\xBF"
         "a\x82\xA0"
         "b",
         Chars({u'a', 0xFFFD, 0xFFFD, u'b'})},
        {"\xEF\xBB\xBF"
         "a\xFF"
         "b",
         Chars({u'a', 0xFFFD, u'b'})},
        // UTF-16 with BOM.
        {Bytes({0xFF, 0xFE, 0x42, 0x30, 0x0D, 0x00, 0x0A, 0x00, 0x41, 0x00}), u"あ\r\nA"_s},
        {Bytes({0xFE, 0xFF, 0x30, 0x42, 0x00, 0x0A, 0x00, 0x41}), u"あ\nA"_s},
        {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), Chars({0xD83D, 0xDE00})},
        {Bytes({0xFF, 0xFE}), QString()},
        {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), Chars({u'A', 0xFFFD})}, // odd length
        // Not UTF-8: CP932.
        {"\x82\xA0\x82\xA2\r\n\x5C", u"あい\r\n\\"_s},
        {"\x95\x5C\x8E\xA6 \"\x83\x5C\x83\x74\x83\x67\"", u"表示 \"ソフト\""_s},
        {"\xB6\xC0\xB6\xC5", Chars({0xFF76, 0xFF80, 0xFF76, 0xFF85})},
        // CP932 with bytes it does not define keeps them raw.
        {"\x82\xA0\xFF", u"あ"_s + RawByte(0xFF)},
        // Valid UTF-8 wins even when the same bytes are also CP932.
        {"\xE3\x81\x82", u"あ"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(DecodeScriptBytes(c.bytes)), Units(c.text)) << Hex(c.bytes);
    }
}

} // namespace
