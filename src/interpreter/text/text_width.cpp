/*
 * Converts text between half-width and full-width forms. ASCII 0x21..0x7E moves by a fixed offset
 * into the full-width block, the blank and the backslash have their own pairs, and half-width
 * katakana are looked up in kKatakanaWide at their code minus kHalfStart. WideKatakanaAt reads one
 * half-width letter, plus a voiced or semi-voiced mark after it, for ToFullWidth. ToHalfWidth
 * looks each character up in NarrowKatakana, a table built once from the same array that maps each
 * full-width letter and its voiced and semi-voiced forms to one or two half-width units.
 */
#include "text/text_width.h"

#include <QHash>

namespace kvs {
namespace {

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
constexpr char16_t kKatakanaWide[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};
constexpr char16_t kHalfStart = 0xFF61;
constexpr char16_t kVoicedMark = 0xFF9E;
constexpr char16_t kSemiVoicedMark = 0xFF9F;

// The voiced (+1) and semi-voiced (+2) forms follow their letter in the katakana block.
bool TakesVoiced(char16_t c) {
    return QStringView(u"カキクケコサシスセソタチツテトハヒフヘホウ").contains(QChar(c));
}
bool TakesSemiVoiced(char16_t c) {
    // ハ, ヒ, フ, ヘ and ホ lie three code units apart, each followed by its voiced and semi-voiced
    // form, so the letters that take the semi-voiced mark are those at a multiple of 3 from ハ.
    return c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0;
}

const QHash<char16_t, QString>& NarrowKatakana() {
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        for (char16_t i = 0; i < std::size(kKatakanaWide); ++i) {
            const char16_t wide = kKatakanaWide[i];
            const QChar half(char16_t(kHalfStart + i));
            // A base entry never replaces an entry already in the table.
            if (!t.contains(wide)) t.insert(wide, QString(half));
            if (TakesVoiced(wide)) {
                // ウ + 1 is the small ェ, not ヴ, so ヴ is given directly.
                const char16_t voiced = wide == u'ウ' ? u'ヴ' : char16_t(wide + 1);
                t.insert(voiced, QString(half) + QChar(kVoicedMark));
            }
            if (TakesSemiVoiced(wide))
                t.insert(char16_t(wide + 2), QString(half) + QChar(kSemiVoicedMark));
        }
        return t;
    }();
    return table;
}

} // namespace

char16_t WideKatakanaAt(QStringView text, qsizetype i, qsizetype* taken) {
    const char16_t c = text[i].unicode();
    // Precondition: i < text.size(). The range ends at the semi-voiced mark, the last of the 63
    // entries, so a lone mark maps to its full-width form.
    if (c < kHalfStart || c > kSemiVoicedMark) {
        *taken = 0;
        return 0;
    }
    const char16_t wide = kKatakanaWide[c - kHalfStart];
    const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
    *taken = 2;
    // Example: ﾊﾟ is U+FF8A U+FF9F. U+FF8A − kHalfStart = 41 gives ハ, which takes the semi-voiced
    // mark, so the result is ハ + 2 = パ with taken 2.
    if (next == kVoicedMark && TakesVoiced(wide)) return wide == u'ウ' ? u'ヴ' : char16_t(wide + 1);
    if (next == kSemiVoicedMark && TakesSemiVoiced(wide)) return char16_t(wide + 2);
    *taken = 1;
    return wide;
}

QString ToFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The backslash is tested before the ASCII range so that it becomes ￥. For example, 'A'
        // (0x41) becomes 0x41 − 0x21 + 0xFF01 = 0xFF21.
        const char16_t c = text[i].unicode();
        if (c == u' ')
            out.append(QChar(u'　'));
        else if (c == u'\\')
            out.append(QChar(u'￥'));
        else if (c >= 0x21 && c <= 0x7E)
            out.append(QChar(char16_t(c - 0x21 + 0xFF01)));
        else if (qsizetype taken = 0; const char16_t wide = WideKatakanaAt(text, i, &taken)) {
            out.append(QChar(wide));
            // The loop adds the last 1, so taken − 1 here skips a joined mark.
            i += taken - 1;
        } else
            out.append(QChar(c));
    }
    return out;
}

QString ToHalfWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    // The table is built on first use and then shared by every call.
    const auto& katakana = NarrowKatakana();
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'　')
            out.append(QChar(u' '));
        else if (c == u'￥')
            out.append(QChar(u'\\'));
        else if (c >= 0xFF01 && c <= 0xFF5E)
            out.append(QChar(char16_t(c - 0xFF01 + 0x21)));
        else if (auto it = katakana.constFind(c); it != katakana.constEnd())
            out.append(*it);
        else
            out.append(ch);
    }
    return out;
}

} // namespace kvs
