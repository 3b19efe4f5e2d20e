// The encoding converters, checked against glibc's iconv over the whole of JIS X 0208 and
// Unicode, and the detection, Base64, URL and scrambling rules on small fixtures.
#include "text/encodings.h"
#include "text/text_codec.h"

#include "support/byte_strings.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>

namespace {

using namespace kvs;
using test::Bytes;
using test::Hex;
using namespace Qt::Literals::StringLiterals;

// One conversion with glibc's iconv; nothing when it refuses any of the input.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != iconv_t(-1); }

    std::optional<QByteArray> operator()(QByteArrayView in) const {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = size_t(in.size());
        char* dst = out.data();
        size_t dstLeft = size_t(out.size());
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) return std::nullopt;
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

QByteArray Utf16Bytes(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString FromUtf16Bytes(const QByteArray& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
}

// The seven codes where the standard's mapping of JIS X 0208 and the system code page's
// differ: the standard's character and the code page's.
char16_t CodePageForm(char16_t standard) {
    switch (standard) {
    case 0x301C:
        return 0xFF5E; // wave dash
    case 0x2016:
        return 0x2225; // double vertical line
    case 0x2212:
        return 0xFF0D; // minus
    case 0x00A2:
        return 0xFFE0; // cent
    case 0x00A3:
        return 0xFFE1; // pound
    case 0x00AC:
        return 0xFFE2; // not
    case 0x2014:
        return 0x2015; // em dash
    default:
        return standard;
    }
}

// Every code of JIS X 0208 (as glibc's EUC-JP defines the set) converts as glibc's
// converters do: EUC-JP as EUC-JP-MS (the code page's mapping), ISO-2022-JP as glibc's
// ISO-2022-JP up to the seven characters the code page maps differently.
TEST(Encodings, EveryJisX0208CodeAgreesWithIconv) {
    const Iconv standardEuc("UTF-16LE", "EUC-JP");
    const Iconv msEucDecode("UTF-16LE", "EUC-JP-MS");
    const Iconv msEucEncode("EUC-JP-MS", "UTF-16LE");
    const Iconv jisDecode("UTF-16LE", "ISO-2022-JP");
    const Iconv jisEncode("ISO-2022-JP", "UTF-16LE");
    ASSERT_TRUE(standardEuc.ok() && msEucDecode.ok() && msEucEncode.ok() && jisDecode.ok() &&
                jisEncode.ok());
    int codes = 0;
    int failures = 0;
    auto fail = [&failures](const std::string& what) {
        if (++failures <= 20) ADD_FAILURE() << what;
    };
    for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
        for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
            const QByteArray euc = Bytes({j1 | 0x80, j2 | 0x80});
            if (!standardEuc(euc)) continue; // no character of JIS X 0208
            ++codes;
            const auto ms = msEucDecode(euc);
            if (!ms) {
                fail("EUC-JP-MS refuses " + Hex(euc));
                continue;
            }
            const QString expected = FromUtf16Bytes(*ms);
            const QString euced = EucToText(euc);
            if (euced != expected) fail("EucToText " + Hex(euc));
            if (const auto back = msEucEncode(Utf16Bytes(expected));
                !back || SjisToEuc(expected) != *back)
                fail("SjisToEuc " + Hex(euc) + " -> " + Hex(SjisToEuc(expected)));

            const QByteArray jis = Bytes({27, '$', 'B', j1, j2, 27, '(', 'B'});
            const auto standard = jisDecode(jis);
            if (!standard || standard->size() != 2) {
                fail("ISO-2022-JP refuses " + Hex(jis));
                continue;
            }
            const char16_t standardChar = FromUtf16Bytes(*standard)[0].unicode();
            if (JisToText(jis) != QString(QChar(CodePageForm(standardChar))))
                fail("JisToText " + Hex(jis));
            if (SjisToJis(expected) != jis)
                fail("SjisToJis " + Hex(jis) + " -> " + Hex(SjisToJis(expected)));
            const auto standardBytes = jisEncode(Utf16Bytes(QString(QChar(standardChar))));
            if (!standardBytes || *standardBytes != jis) fail("iconv ISO-2022-JP of " + Hex(jis));
        }
    }
    EXPECT_EQ(codes, 6879);
    EXPECT_EQ(failures, 0);
}

// Half-width katakana travel after the single shift 0x8E in EUC-JP, both ways.
TEST(Encodings, HalfWidthKatakanaUseTheSingleShift) {
    const Iconv msEucDecode("UTF-16LE", "EUC-JP-MS");
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const QByteArray euc = Bytes({0x8E, b});
        const auto expected = msEucDecode(euc);
        ASSERT_TRUE(expected.has_value());
        const QString text = FromUtf16Bytes(*expected);
        EXPECT_EQ(EucToText(euc), text) << Hex(euc);
        EXPECT_EQ(SjisToEuc(text), euc) << Hex(euc);
    }
}

// Characters that CP932 holds twice are written with the code JIS X 0208 encodings have.
TEST(Encodings, IbmExtensionsTakeTheirLowerCodes) {
    // ⅰ (small roman numeral one), Ⅰ, ￢ and 纊: their IBM extension codes have no EUC-JP
    // form, their NEC-selected, NEC row 13 and JIS X 0208 codes have.
    EXPECT_EQ(Hex(SjisToEuc(u"ⅰⅠ￢"_s)), "FC F1 AD B5 A2 CC");
    EXPECT_EQ(EucToText(SjisToEuc(u"ⅰⅠ￢纊"_s)), u"ⅰⅠ￢纊"_s);
    EXPECT_EQ(JisToText(SjisToJis(u"ⅰⅠ￢纊"_s)), u"ⅰⅠ￢纊"_s);
    // The user-defined area has none: "?".
    EXPECT_EQ(SjisToEuc(QString(QChar(0xE000))), "?");
}

// UTF-8 of every code point, the ones outside the BMP as four bytes, agrees with iconv;
// decoding gives the text back.
TEST(Encodings, Utf8OfEveryCodePointAgreesWithIconv) {
    const Iconv toUtf8("UTF-8", "UTF-16LE");
    QString text;
    text.reserve(0x110000 * 2);
    for (char32_t u = 1; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        text.append(QChar::fromUcs4(u));
    }
    const QByteArray utf8 = TextToUtf8(text);
    const auto expected = toUtf8(Utf16Bytes(text));
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(utf8 == *expected);
    EXPECT_TRUE(Utf8ToText(utf8) == text);
    EXPECT_EQ(Hex(TextToUtf8(u"😀"_s)), "F0 9F 98 80");
    // A lone surrogate has no UTF-8 of its own: three bytes that read back as itself.
    const QString lone(QChar(char16_t(0xD800)));
    EXPECT_EQ(Hex(TextToUtf8(lone)), "ED A0 80");
    EXPECT_EQ(Utf8ToText(TextToUtf8(lone)), lone);
}

TEST(Encodings, Utf8DropsBytesThatStartNoSequence) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {Bytes({'a', 0x80, 'b'}), u"ab"_s},           // a stray continuation byte
        {Bytes({0xC3, 'x'}), u"x"_s},                 // a lead without its continuation
        {Bytes({0xE3, 0x81}), u""_s},                 // cut short at the end
        {Bytes({0xF0, 0x8F, 0x80, 0x80}), u""_s},     // an overlong four-byte form
        {Bytes({0xF4, 0x90, 0x80, 0x80}), u""_s},     // past U+10FFFF
        {Bytes({0xC0, 0xAF}), u""_s},                 // the overlong "/" of old attacks
        {Bytes({0xE3, 0x81, 0x82, 0x0A}), u"あ\n"_s}, // line feeds stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToText(c.bytes), c.text) << Hex(c.bytes);
}

TEST(Encodings, EucAndJisDecodersFollowTheirLineAndEndRules) {
    struct Case {
        QByteArray bytes;
        bool jis;
        QString text;
    };
    const Case cases[] = {
        {Bytes({'a', 0x0A, 0xA4, 0xA2}), false, u"a\r\nあ"_s},
        {Bytes({'a', 0x0D, 0x0A, 'b'}), false, u"a\r\nb"_s},
        {Bytes({'a', 0, 'b'}), false, u"a"_s},
        // A byte that is no EUC-JP is kept as a raw byte.
        {Bytes({0x90, 'a'}), false, QString(RawByteCharacter(0x90)) + u'a'},
        {Bytes({27, '$', 'B', 0x24, 0x22, 27, '(', 'B', 0x0A, 'x'}), true, u"あ\r\nx"_s},
        {Bytes({27, '$', '@', 0x30, 0x21, 27, '(', 'J', 'a'}), true, u"亜a"_s},
        {Bytes({27, '(', 'I', 0x31, 27, '(', 'B', 'b'}), true, u"ｱb"_s},
        {Bytes({'a', 0, 'b'}), true, u"a"_s},
        // A pair the code page lacks (row 9) is one unknown character.
        {Bytes({27, '$', 'B', 0x29, 0x21}), true, QString(QChar::ReplacementCharacter)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.jis ? JisToText(c.bytes) : EucToText(c.bytes), c.text) << Hex(c.bytes);
}

TEST(Encodings, JisEscapesMarkEveryChangeOfMode) {
    EXPECT_EQ(Hex(SjisToJis(u"aあいbう"_s)),
              "1B 28 42 61 1B 24 42 24 22 24 24 1B 28 42 62 1B 24 42 24 26 1B 28 42");
    EXPECT_EQ(Hex(SjisToJis(u"あ"_s)), "1B 24 42 24 22 1B 28 42");
    EXPECT_EQ(SjisToJis(u""_s), "");
    // The text ends at a character 0.
    EXPECT_EQ(Hex(SjisToJis(u"a\0b"_s)), "1B 28 42 61");
}

// Text written in each encoding and read back in it is the text again (line breaks as
// CR LF, which the EUC-JP and ISO-2022-JP readers make of line feeds).
TEST(Encodings, EveryEncodingRoundTripsItsRepertoire) {
    const QString common = u"abc\\~ ｱｲｳﾞ 漢字かなカナ①Ⅰⅰ纊￢∵～－\r\nend"_s;
    const QString wide = common + u"😀é\u00A0"_s;
    struct Case {
        int kind;
        QString text;
    };
    const Case cases[] = {
        {kEncodingSystem, common}, {kEncodingEuc, common}, {kEncodingJis, common},
        {kEncodingUtf8, wide},     {kEncodingUtf16, wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DecodeBytesAs(EncodeTextAs(c.text, c.kind), c.kind), c.text);
    }
    // Bytes EUC-JP cannot read survive reading and writing it.
    const QByteArray odd = Bytes({0x80, 0xA0, 0xFF, 0x8F, 0xA1, 0xA1, 'x'});
    EXPECT_EQ(Hex(SjisToEuc(EucToText(odd))), Hex(odd));
}

TEST(Encodings, DetectionFollowsTheScores) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int kind;
    };
    const QString japanese = u"日本語のテキストです。"_s;
    const QByteArray utf8 = TextToUtf8(japanese);
    const QByteArray sjis = EncodeCp932(japanese);
    const Case cases[] = {
        {"empty", {}, kEncodingSystem},
        {"ASCII", "plain text", kEncodingSystem},
        {"UTF-8", utf8, kEncodingUtf8},
        // EUC-JP scores by its punctuation (0xA1) and half-width katakana.
        {"EUC-JP", SjisToEuc(u"あいう、えお。"_s), kEncodingEuc},
        {"EUC-JP katakana", SjisToEuc(u"ｱｲｳ"_s), kEncodingEuc},
        {"EUC-JP hiragana alone", SjisToEuc(u"あいうえお"_s), kEncodingSystem},
        {"Shift_JIS", sjis, kEncodingSystem},
        {"ISO-2022-JP", SjisToJis(u"日本語"_s), kEncodingJis},
        {"an escape and $ anywhere before the last byte", "mostly ascii\x1b$ then more",
         kEncodingJis},
        {"an escape as the last byte but one", "abc\x1b(", kEncodingJis},
        {"an escape as the last byte", "abc\x1b", kEncodingSystem},
        {"a UTF-16 byte-order mark", Bytes({0xFF, 0xFE, 'a', 0}), kEncodingUtf16},
        {"SS2 before 0xFD", Bytes({'a', 0x8E, 0xFD, 'b'}), kEncodingEuc},
        {"0xFE", Bytes({'a', 0xFE, 'b'}), kEncodingEuc},
        // A three-byte UTF-8 sequence too near the end is not counted: a short text of one
        // character reads as Shift_JIS.
        {"a short UTF-8 text", TextToUtf8(u"あ"_s), kEncodingSystem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEncoding(c.bytes), c.kind) << c.what;
}

TEST(Encodings, Base64FollowsRfc4648) {
    struct Case {
        const char* bytes;
        const char* base64;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64Lines(QByteArray(c.bytes)), QLatin1StringView(c.base64));
        EXPECT_EQ(DecodeBase64(QString::fromLatin1(c.base64)), QByteArray(c.bytes));
    }
    // Lines of 72 characters joined by CR LF; decoding skips them.
    const QByteArray data(200, 'x');
    const QString lines = EncodeBase64Lines(data);
    const QStringList split = lines.split(u"\r\n"_s);
    ASSERT_EQ(split.size(), 4);
    EXPECT_EQ(split[0].size(), 72);
    EXPECT_EQ(split[3].size(), 268 - 3 * 72);
    EXPECT_EQ(DecodeBase64(lines), data);
    // Decoding stops at the first "=" and skips what is not of the alphabet.
    EXPECT_EQ(DecodeBase64(u"Zm9v YmFy\r\n"_s), "foobar");
    EXPECT_EQ(DecodeBase64(u"Zg==Zm9v"_s), "f");
    EXPECT_EQ(DecodeBase64(u"Zm9"_s), "fo");
}

TEST(Encodings, UrlEncodingWritesEveryOtherByteInHex) {
    struct Case {
        QByteArray bytes;
        const char* url;
    };
    const Case cases[] = {
        {"a b", "a+b"},
        {"/", "%2F"},
        {"@AZaz09*-._~", "@AZaz09*-._%7E"},
        {EncodeCp932(u"あ"_s), "%82%A0"},
        // The byte after one of 128 or more is always written in hex, whatever it is.
        {Bytes({0x83, 0x41, 0x41}), "%83%41A"},
        {Bytes({0x83, ' '}), "%83%20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.bytes), QLatin1StringView(c.url)) << Hex(c.bytes);
}

TEST(Encodings, EveryLineBreakBecomesCrLf) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {u"a\rb\r"_s, u"a\r\nb\r\n"_s},
        {u"a\r\nb\r\n"_s, u"a\r\nb\r\n"_s},
        {u"a\nb\n"_s, u"a\r\nb\r\n"_s},
        {u"\n\n"_s, u"\r\n\r\n"_s},
        // Mixed: CR LF pairs are never doubled, whatever comes first.
        {u"a\rb\r\nc\nd"_s, u"a\r\nb\r\nc\r\nd"_s},
        {u"a\r\nb\rc\n\rd"_s, u"a\r\nb\r\nc\r\n\r\nd"_s},
        {u"no breaks"_s, u"no breaks"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseLineEnds(c.in), c.out);
}

TEST(Encodings, PagesDeclareTheirEncodingInTheirMetaTag) {
    struct Case {
        const char* page;
        int kind;
    };
    const Case cases[] = {
        {"<html>no declaration</html>", kEncodingSystem},
        {R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=EUC-JP">)", kEncodingEuc},
        {R"(<meta http-equiv="content-type" content="text/html; charset=iso-2022-jp">)",
         kEncodingJis},
        {R"(<meta charset="utf-8">)", kEncodingUtf8},
        {R"(<meta http-equiv="content-type" content="text/html; charset=shift_jis">euc-jp)",
         kEncodingSystem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeclaredPageEncoding(QByteArray(c.page)), c.kind) << c.page;
}

// Scrambling twice with the same key gives every text back, whatever codes the first pass
// makes.
TEST(Encodings, ScramblingTwiceGivesTheTextBack) {
    QString all;
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (const auto c = Cp932Character(quint16(code)); c && Cp932Code(*c) == code)
            all.append(*c);
    }
    for (const qint16 key : {qint16(0), qint16(1), qint16(-32768), qint16(32767), qint16(4660)}) {
        const QString once = ScrambleText(all, key);
        EXPECT_NE(once, all);
        EXPECT_TRUE(ScrambleText(once, key) == all) << key;
    }
    EXPECT_EQ(ScrambleText(u""_s, 5), u""_s);
}

} // namespace
