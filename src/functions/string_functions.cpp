// The text functions: building, cutting, searching and converting text.
#include "functions/function_handlers.h"
#include "text/numerics.h"
#include "text/text_codec.h"
#include "text/text_format.h"
#include "text/text_kana.h"
#include "text/text_reading.h"
#include "text/text_search.h"
#include "text/text_width.h"

#include <optional>
#include <string_view>

namespace kvs {
namespace {

// ---- Arguments

// A whole-number slot filled from an evaluated piece: a text that is no number leaves it 0;
// a number out of the slot's range is reported (error 31) and the call gives nothing.
template <typename Int = qint32> std::optional<Int> Slot(Kvs& kvs, const QString& piece) {
    // Out of range means outside Int's own range. For example, Slot<qint16> given 40000 reports
    // error 31, while a text such as "abc" fills the slot with 0.
    return WholeSlot<Int>(kvs, piece, msg::kNumberOutOfRange);
}

// A number the handler reads itself (the whole argument, a raw piece): out of range is an
// overflow of the call.
std::optional<qint32> WholeNumber(Kvs& kvs, const QString& text) {
    // No message is shown when the value does not fit in 32 bits. The call only raises the
    // overflow flag and gives nothing.
    const auto value = num::ToInt32(kvs.EvaluateNumber(text));
    if (!value) kvs.OverflowRaised = true;
    return value;
}

// A slot left out or written empty.
bool Omitted(const QStringList& pieces, qsizetype i) {
    // Only a truly empty piece counts as omitted. A piece holding blanks is still handed to Slot,
    // where it reads as 0.
    return i >= pieces.size() || pieces[i].isEmpty();
}

// ---- Searches kept for the next call on the same text: asking for item after item of one
// text (line n, the n-th marked part, the next hit from a position) finds what it found
// before instead of reading the text again.

TextSearch& SearchOf(const QString& text, Comparison comparison) {
    // There is one cache per thread. A call on a different text, or with a different comparison,
    // throws away the earlier search and builds a new one.
    thread_local std::optional<TextSearch> last;
    if (!last || !last->Searches(text, comparison)) last.emplace(text, comparison);
    return *last;
}

Occurrences& OccurrencesOf(std::optional<Occurrences>& cache, const QString& text,
                           const QString& marker, Comparison comparison) {
    // The caller owns the cache slot. So "取り出せ" and "一行だけ" each keep their own list and do not
    // push each other's out, even when they alternate on the same text.
    if (!cache || !cache->Lists(text, marker, comparison)) cache.emplace(text, marker, comparison);
    return *cache;
}

// ---- Handlers

void FnNewLine(QString& result, const QString&, Kvs&, const EntryData&) {
    result = QStringLiteral("\r\n");
}

void FnTab(QString& result, const QString&, Kvs&, const EntryData&) {
    result = QStringLiteral("\t");
}

// "左" and "右": a negative count is reported and gives nothing.
template <bool Left> void FnSide(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // A count larger than the text gives the whole text, since QString::left and right stop at the
    // text's size.
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const auto count = Slot(kvs, pieces.value(1));
    if (!count) return;
    if (*count < 0) {
        kvs.ReportError(msg::kNegativeNumber, kIconWarning, QString::number(*count));
        return;
    }
    result = Left ? pieces.value(0).left(*count) : pieces.value(0).right(*count);
}

void FnMiddle(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // One piece gives nothing; three make the slots text, start and length, two text and
    // start (to the end). A length written empty (本文を3から) runs to the end too.
    const QStringList raw = SplitCallArgumentsRaw(args);
    // The pieces are split raw and evaluated here. This is how the handler tells a length written
    // empty apart from one that is missing.
    if (raw.size() < 2) return;
    const bool toEnd = raw.size() < 3 || raw[2].trimmed().isEmpty();
    const QString text = kvs.EvaluateValue(raw[0]);
    const auto start = Slot(kvs, kvs.EvaluateValue(raw[1]));
    if (!start) return;
    const auto length = toEnd ? std::optional<qint32>(0) : Slot(kvs, kvs.EvaluateValue(raw[2]));
    if (!length) return;
    // Start 0, or a negative length, is reported. A start past the end is not reported and simply
    // gives nothing.
    if (*start < 1 || *length < 0) {
        kvs.ReportError(msg::kNumberOutOfRange, kIconWarning);
        return;
    }
    if (*start > text.size()) return;
    // The 1-based start becomes 0-based here. For example, "abcdef" from 3 for 2 gives mid(2, 2) =
    // "cd"; a length that runs past the end is cut by mid, so "abc" from 3 for 5 gives "c".
    result = toEnd ? text.sliced(*start - 1) : text.mid(*start - 1, *length);
}

void FnLeftOfEnd(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const QString& text = pieces.value(0);
    const auto cut = Slot(kvs, pieces.value(1));
    if (!cut) return;
    // The count is subtracted in 64 bits. For example, "abcdef" with 2 cut keeps 4 and gives
    // "abcd"; cutting 6 or more keeps nothing and gives an empty result.
    const qint64 keep = qint64(text.size()) - *cut;
    if (keep > 0) result = text.left(qsizetype(keep));
}

void FnReplace(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    auto replaced =
        ReplaceAll(pieces.value(0), pieces.value(1), pieces.value(2), Kvs::kMaxTextLength);
    if (!replaced) {
        kvs.ReportOutOfMemory();
        return;
    }
    result = std::move(*replaced);
}

void FnExtract(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const auto n = Slot(kvs, pieces.value(0));
    if (!n) return;
    const QString& text = pieces.value(1);
    thread_local std::optional<Occurrences> openings;
    Occurrences& found =
        OccurrencesOf(openings, text, pieces.value(2), ComparisonOfMode(pieces.value(4)));
    // The n-th opening is counted within the cached list of openings, so asking for item 1, then
    // 2, then 3 of the same text does not search the text again.
    const TextMatch opening = found.Nth(*n);
    if (!opening.found()) return;
    // The part starts right after the opening; the closing is looked for from there.
    const qsizetype from = opening.start + opening.length;
    // The closing is searched with the openings' own search, so it uses the same comparison mode.
    // An opening with no closing after it gives nothing.
    const TextMatch closing = found.Search().IndexOf(pieces.value(3), from);
    if (closing.found()) result = text.sliced(from, closing.start - from);
}

void FnCut(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // The pieces are split raw because the first one must name a variable, not be evaluated as a
    // value.
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString name = raw.value(0).trimmed();
    if (!kvs.FindVariable(name)) {
        kvs.ReportError(msg::kContentMustBeVariable, kIconInformation);
        return;
    }
    const auto count = WholeNumber(kvs, raw.value(2));
    if (!count) return;
    if (*count < 0) {
        kvs.ReportError(msg::kNegativeNumber, kIconWarning, QString::number(*count));
        return;
    }
    const QString side = raw.value(1).trimmed();
    std::optional<qint32> position; // the start of the cut part, 1-based; none: from the right
    // "左" cuts from the first character, and "右" leaves the position empty so the cut is taken
    // from the end. Any other word is evaluated as a 1-based position.
    if (side == u"左") {
        position = 1;
    } else if (side != u"右") {
        position = WholeNumber(kvs, side);
        if (!position) return;
        if (*position < 0) {
            kvs.ReportError(msg::kNegativeNumber, kIconWarning, QString::number(*position));
            return;
        }
        if (*position == 0) return; // no character has position 0
    }
    // Found again: evaluating the numbers may have run script code that added variables.
    Variable* variable = kvs.FindVariable(name);
    if (!variable) return;
    const qsizetype size = variable->Text().size();
    // Worked on "abcdef": "右" with 2 gives start 4 and length 2, so "ef". Position 5 with 4 gives
    // start 4 and length min(4, 2) = 2, so also "ef". A position past the end gives start 6 and
    // length 0: nothing is cut and the variable stays as it was.
    const qsizetype start =
        position ? qMin<qsizetype>(*position - 1, size) : qMax<qsizetype>(0, size - *count);
    const qsizetype length = qMin<qsizetype>(*count, size - start);
    result = variable->Text().mid(start, length);
    // The value is changed in place: cutting at either end of a text that nothing else
    // holds costs the cut part only.
    QString text = std::move(variable->TextForAppend());
    // The same start and length that produced the result are removed, so the variable loses
    // exactly the text that was returned.
    text.remove(start, length);
    variable->Set(std::move(text));
}

void FnOneLine(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    // The line number is a 16-bit slot, so a line above 32767 is reported as out of range. A line
    // below 1 gives nothing, with no message.
    const auto slot = Slot<qint16>(kvs, pieces.value(1));
    if (!slot || *slot < 1) return;
    const qint16 line = *slot;
    const QString& text = pieces.value(0);
    thread_local std::optional<Occurrences> breaks;
    Occurrences& found = OccurrencesOf(breaks, text, QStringLiteral("\r\n"), Comparison::Exact);
    qsizetype start = 0;
    if (line > 1) {
        // The line starts right after the (line-1)-th line break. If there are not that many
        // breaks, the text has fewer lines and nothing is given.
        const TextMatch before = found.Nth(line - 1);
        if (!before.found()) return;
        start = before.start + before.length;
    }
    const TextMatch after = found.Nth(line);
    result = text.sliced(start, (after.found() ? after.start : text.size()) - start);
}

template <bool Leading, bool Trailing>
void FnTrim(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString text = kvs.EvaluateValue(args);
    const QStringView kept = TrimSpaces(text, Leading, Trailing);
    // When nothing was trimmed, the evaluated text itself is returned instead of a copy of the
    // view.
    result = kept.size() == text.size() ? text : kept.toString();
}

void FnAscii(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString text = kvs.EvaluateValue(args);
    if (text.isEmpty()) return;
    // A surrogate pair is encoded together, so a character outside the 16-bit range is converted
    // as one character and not as half of one.
    const bool pair = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    const QByteArray bytes = EncodeCp932(QStringView(text).left(pair ? 2 : 1));
    const auto first = quint8(bytes[0]);
    // A double-byte character's code read as a signed 16-bit number.
    const int code = bytes.size() == 1 ? first : qint16(quint16(first << 8 | quint8(bytes[1])));
    result = QString::number(code);
}

void FnCharacter(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto code = WholeNumber(kvs, args);
    // The range accepts both the signed code that "アスキー" gives and the unsigned form. The cast to
    // quint16 turns -32096 back into 0x82A0, so "キャラクタ" undoes "アスキー". A code out of this range
    // gives nothing, with no message.
    if (!code || *code < -32768 || *code > 65535) return;
    const auto unit = quint16(*code);
    QByteArray bytes;
    // A code above 0xFF is two bytes, high byte first. Any other code is a single byte.
    if (unit > 0xFF) bytes.append(char(unit >> 8));
    bytes.append(char(unit & 0xFF));
    result = DecodeCp932(bytes);
}

template <QString (*Convert)(const QString&)>
void FnConvert(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // The whole argument is evaluated as one value and passed to the conversion unchanged.
    result = Convert(kvs.EvaluateValue(args));
}
QString Upper(const QString& text) {
    return text.toUpper();
}
QString Lower(const QString& text) {
    return text.toLower();
}
QString Hiragana(const QString& text) {
    return ToHiragana(text);
}
QString Katakana(const QString& text) {
    return ToKatakana(text);
}

void FnReading(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString text = kvs.EvaluateValue(args);
    // Without a reading, the call reports that an input method is needed and gives nothing.
    if (auto reading = ReadingOf(text))
        result = std::move(*reading);
    else
        kvs.ReportError(msg::kInputMethodRequired, kIconError);
}

void FnRepeat(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const auto count = Slot(kvs, pieces.value(0));
    const QString& text = pieces.value(1);
    if (!count || *count <= 0 || text.isEmpty()) return;
    // The size is multiplied in 64 bits, so a count near 2^31 times a long text cannot wrap around
    // before the length check.
    if (!kvs.CheckTextLength(qint64(*count) * text.size())) return;
    result = text.repeated(*count);
}

void FnSpaces(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto count = WholeNumber(kvs, args);
    if (!count || *count <= 0 || !kvs.CheckTextLength(*count)) return;
    result = QString(*count, u' ');
}

void FnCount(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    result = QString::number(CountApart(pieces.value(0), pieces.value(1)));
}

void FnLineCount(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    result = QString::number(CountLines(kvs.EvaluateValue(args)));
}

void FnLength(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // The length is counted in UTF-16 units, so a character made of a surrogate pair counts 2.
    result = QString::number(kvs.EvaluateValue(args).size());
}

void FnByteLength(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // The length is counted in bytes of the CP932 encoding, so a double-byte character counts 2.
    result = QString::number(EncodeCp932(kvs.EvaluateValue(args)).size());
}

void FnFind(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const auto slot = Slot(kvs, pieces.value(0));
    if (!slot) return;
    const qint32 start = *slot;
    const QString& text = pieces.value(1);
    // An empty text gives "0" before the start is checked, so any start is accepted on it.
    if (text.isEmpty()) {
        result = QStringLiteral("0");
        return;
    }
    if (start < 1 || start > text.size()) {
        kvs.ReportError(msg::kNegativeNumber, kIconWarning, text);
        // Past the end nothing is found; before the start the search fails.
        if (start > text.size()) result = QStringLiteral("0");
        return;
    }
    const TextMatch match =
        SearchOf(text, ComparisonOfMode(pieces.value(3))).IndexOf(pieces.value(2), start - 1);
    result = QString::number(match.start + 1);
}

void FnFindLast(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const QString& text = pieces.value(0);
    const QString& wanted = pieces.value(1);
    const auto slot = Slot(kvs, pieces.value(2));
    if (!slot) return;
    const qint32 start = *slot;
    // 0 (or -1) is the end of the text; another negative start is no position.
    if (start < -1) return;
    // A positive start is the 1-based position the search looks back from. For example, start 3 on
    // "abcdef" searches up to position 3.
    const qsizetype end = start <= 0 ? text.size() : start;
    if (end > text.size()) {
        result = QStringLiteral("0");
        return;
    }
    // An empty text to look for is taken as found at the end position itself.
    if (wanted.isEmpty()) {
        result = QString::number(end);
        return;
    }
    const TextMatch match =
        SearchOf(text, ComparisonOfMode(pieces.value(3))).LastIndexOf(wanted, end);
    result = QString::number(match.start + 1);
}

void FnFindAll(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    const QString& text = pieces.value(0);
    // A start that is left out, or written empty, means 1.
    const auto slot = Omitted(pieces, 2) ? std::optional<qint32>(1) : Slot(kvs, pieces.value(2));
    if (!slot) return;
    const qint32 start = *slot;
    if (text.isEmpty() || start < 1) return;
    const TextSearch& search = SearchOf(text, ComparisonOfMode(pieces.value(3)));
    const QString& wanted = pieces.value(1);
    QString list;
    // Each search begins one past the previous hit, so the hits may overlap. The loop stops at the
    // first miss, or at a hit that starts at the text's end.
    for (TextMatch match = search.IndexOf(wanted, start - 1);
         match.found() && match.start < text.size();
         match = search.IndexOf(wanted, match.start + 1)) {
        if (!list.isEmpty()) list.append(u',');
        list.append(QString::number(match.start + 1));
        // The length is checked after each append. A list that grows too long is reported, and the
        // call gives nothing, not a partial list.
        if (list.size() > Kvs::kMaxTextLength) {
            kvs.ReportOutOfMemory();
            return;
        }
    }
    result = std::move(list);
}

void FnFormat(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList pieces = kvs.SplitCallArguments(args, true);
    if (auto formatted = FormatValue(pieces.value(0), pieces.value(1)))
        result = std::move(*formatted);
    else
        kvs.OverflowRaised = true; // a date out of the calendar's range
}

// clang-format off
constexpr FunctionRow kStringRows[] = {
    {u"改行,エンター", 0, u"", FnNewLine},
    {u"タブ", 0, u"", FnTab},
    {u"左", 2, u"を,文字だけ", FnSide<true>},
    {u"右", 2, u"を,文字だけ", FnSide<false>},
    {u"真ん中", 2, u"を,から,文字だけ", FnMiddle},
    {u"後ろから左", 2, u"から,文字だけ", FnLeftOfEnd},
    {u"置き換え,置換", 3, u"を,から,へ", FnReplace},
    {u"取り出せ", 4, u"番目,を,から,まで", FnExtract},
    {u"切り取り", 3, u"", FnCut},
    {u"一行だけ", 2, u"から,行目", FnOneLine},
    {u"スペース削除", 1, u"", FnTrim<true, true>},
    {u"左のスペース削除", 1, u"", FnTrim<true, false>},
    {u"右のスペース削除", 1, u"", FnTrim<false, true>},
    {u"アスキー", 1, u"", FnAscii},
    {u"キャラクタ", 1, u"", FnCharacter},
    {u"大文字", 1, u"", FnConvert<Upper>},
    {u"小文字", 1, u"", FnConvert<Lower>},
    {u"全角", 1, u"", FnConvert<ToFullWidth>},
    {u"半角", 1, u"", FnConvert<ToHalfWidth>},
    {u"ひらがな", 1, u"", FnConvert<Hiragana>},
    {u"カタカナ", 1, u"", FnConvert<Katakana>},
    {u"ふりがな", 1, u"", FnReading},
    {u"繰り返せ", 2, u"回,を", FnRepeat},
    {u"スペース", 1, u"回", FnSpaces},
    {u"いくつ", 1, u"", FnCount},
    {u"行数,何行", 1, u"", FnLineCount},
    {u"文字数", 1, u"", FnLength},
    {u"探せ", 2, u"から,を,で", FnFind},
    {u"後ろから探せ", 2, u"", FnFindLast},
    {u"一括検索", 2, u"", FnFindAll},
    {u"書式", 2, u"", FnFormat},
    {u"バイト文字数", 1, u"", FnByteLength},
};
// clang-format on

} // namespace

// Adds every row of kStringRows to the function table.
void RegisterStringFunctions(FunctionTable& table) {
    RegisterRows(table, kStringRows);
}

} // namespace kvs
