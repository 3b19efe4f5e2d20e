/*
 * Gives each message id its reported number and text through a constexpr row table indexed by the
 * id's value, which a static_assert checks at compile time. Row is the single access point, and it
 * maps any id outside the table to kUnknownError's row. Number reads the row's number directly.
 * Text returns the row's own text, or, when that is empty, the message table's entry keyed by the
 * number in decimal. Filled builds on Text by replacing "%1" to "%9" in one left-to-right pass.
 */
#include "resources/messages.h"

#include "resources/resource_lookup.h"
#include "resources/resource_tables.h"

#include <string_view>

namespace kvs::msg {
namespace {

struct MessageRow {
    Id id;
    // The number the message is reported under, or 0 for none. It is not a key into kRows: several
    // rows share a number (7, 28, 99, 999), and only rows with an empty text use it for a lookup.
    qint16 number;
    // Empty: the message table's text for the number.
    std::u16string_view text;
};

// In the order of the ids.
// clang-format off
constexpr MessageRow kRows[] = {
    {kUnknownCommand, 1, {}},
    {kIfSyntax, 2, {}},
    {kConditionUnreadable, 3, {}},
    {kFunctionNumberInvalid, 4, {}},
    {kNegativeNumber, 5, {}},
    {kNoSuchFunctionOrArray, 6, {}},
    {kMissingBlank, 7, {}},
    {kNumberInvalid, 8, {}},
    {kNoSuchRow, 9, {}},
    {kNoSuchColumn, 10, {}},
    {kNumberTooLarge, 11, {}},
    {kAssignToCommand, 12, {}},
    {kTooFewSeparators, 21, {}},
    {kMissingQuotes, 22, {}},
    {kMissingCloseParenthesis, 23, {}},
    {kMissingIfEnd, 24, {}},
    {kMissingDictionaryVariable, 25, {}},
    {kRegistryWriteFailed, 26, {}},
    {kInputMethodRequired, 27, {}},
    {kRegexUnavailable, 28, {}},
    {kNoSuchLabel, 29, {}},
    {kRegistryDeleteFailed, 30, {}},
    {kNumberOutOfRange, 31, {}},
    {kKeyInvalid, 32, {}},
    {kAssignToFunction, 33, {}},
    {kMissingFunctionArguments, 34, {}},
    {kMissingCommandArguments, 35, {}},
    {kMissingCommandNumber, 36, {}},
    {kNegativeIndex, 37, {}},
    {kRegexInvalid, 38, {}},
    {kSettingsFileWriteFailed, 39, {}},
    {kSpecify, 40, {}},
    {kSpecifyCorrectly, 41, {}},
    {kMissingBranchEnd, 42, {}},
    {kUnknownError, 999, {}},
    {kObjectToRemoveInvalid, 101, {}},
    {kNoSuchSetting, 102, {}},
    {kNoSuchObjectKind, 103, {}},
    {kNoSuchObject, 104, {}},
    {kObjectNotGiven, 105, {}},
    {kNotSelectable, 106, {}},
    {kMissingPanelNumber, 107, {}},
    {kNoSuchItem, 108, {}},
    {kSettingWriteOnly, 109, {}},
    {kSettingReadOnly, 110, {}},
    {kAlreadyAdded, 111, {}},
    {kNotFound, 201, {}},
    {kFolderInvalidOrReadOnly, 202, {}},
    {kFileNotSaved, 203, {}},
    {kFileNotFoundUnquoted, 204, {}},
    {kArchiveKindUnsupported, 205, {}},
    {kArchiveKindUnknown, 206, {}},
    {kCompressionFailed, 207, {}},
    {kExtractionFailed, 208, {}},
    {kNotAProgram, 209, {}},
    {kCannotOpen, 210, {}},
    {kFolderNameInvalid, 211, {}},
    {kShortcutFailed, 212, {}},
    {kPrintFailed, 301, {}},
    {kNotPrintable, 302, {}},
    {kPrinterNumberInvalid, 303, {}},
    {kMp3LibraryMissing, 401, {}},
    {kMp3PlaybackError, 402, {}},
    {kMp3SettingFailed, 403, {}},
    {kMediaUnsupported, 404, {}},
    {kMciError, 499, {}},
    {kMissingSaveTarget, 501, {}},
    {kPngReadFailed, 502, {}},
    {kNoSuchLibrary, 601, {}},
    {kNoSuchLibraryRoutine, 602, {}},
    {kPluginUnavailable, 603, {}},
    {kLibraryCallFailed, 604, {}},
    {kDeclaredBuiltInName, 605, {}},
    {kNoSuchPlugin, 606, {}},
    {kNotAPlugin, 607, {}},
    {kPluginNotAControl, 608, {}},
    {kFtpConnectFailed, 701, {}},
    {kFtpUploadFailed, 702, {}},
    {kDownloadFailed, 703, {}},
    {kServerConnectFailed, 801, {}},
    {kNoSuchContent, 802, {}},
    {kRequestFailed, 803, {}},
    {kNoDisplay, 901, {}},
    {kProtected, 99, {}},

    {kOutOfMemory, 7, u"メモリが不足しています。"},
    {kStackExhausted, 28, u"スタック領域が不足しています。"},
    {kCommentNotClosed, 999, u"コメントの終了記号「*/」がありません。"},
    {kCloseParenthesesMissing, 0, u"）が%1ヶ所不足しています"},
    {kOpenParenthesesMissing, 0, u"（が%1ヶ所不足しています"},
    {kNameHasForbiddenCharacters, 999, u"%1には、指定できない文字が含まれています。\\n%2"},
    {kProcedureParametersInvalid, 99, u"手順の（ ）で囲まれた必要な情報の指定が正しくありません。"},
    {kCommandTakesNoArguments, 999,
     u"オリジナル命令「%1」は、必要な情報(引数)が定義されていません。\\n"
     u"オリジナル命令に情報を指定したい場合は、手順名の後に（ ）を使って必要な情報を指定してください。"},
    {kFunctionTakesNoArguments, 999,
     u"オリジナル関数「%1」は、必要な情報(引数)が定義されていません。\\n"
     u"オリジナル関数に情報を指定したい場合は、手順名の後に（ ）を使って必要な情報を指定してください。"},
    {kVariableHoldsNothing, 0, u"%1は、変数ですが何も保存されていません"},
    {kProtectionSettingsBroken, 0, u"保護機能の設定が壊れています。"},
    {kConfirmSystemCommand, 0,
     u"システムに影響を及ぼす可能性がある命令を実行しようとしています。\rこの命令を実行しますか？\r%1"},
    {kEmptyDictionaryKey, 999, u"辞書の名前を空にすることはできません。"},
    {kTooManyDigits, 90,
     u"有効桁数をオーバーしています。\\n整数のみ指定可能な場合は10桁、小数は15桁まで有効です"},
    {kIfOrLoopSyntax, 91, u"「もし」または「繰り返せ」の文法が正しくありません。"},
    {kAlreadyDeclared, 299, u"%1は、すでに利用されています。"},
    {kNoSuchProgram, 999, u"%1というソフトは見つかりません。"},
    {kNoSuchVariableOrObject, 40, u"「%1」が見つかりません。\\n変数またはオブジェクトを指定してください。"},
    {kNoScreenForKeys, 0, u"キーを送る画面がありません。"},
    {kAttachedFilesNotExtracted, 0, u"添付されたファイルの展開に失敗しました。"},
    {kAttachedSizeUnreadable, 0, u"サイズの取得に失敗しました。"},
    {kProgramDataDamaged, 0, u"実行可能ファイルのデータが壊れています。"},
    {kAttachedFileNotWritten, 0, u"「%1」が展開できませんでした。"},
    {kAskForProgramFile, 0, u"Kavunoプログラムファイル名を入力してください。"},
    {kNoSubmatchGroup, 28, u"パターンにサブマッチ「( )」が指定されていません"},
    {kAddressInvalid, 90, u"アドレスの指定が正しくありません。"},

    {kPronounThatUnclear, 999, u"「その」が何を表すか分かりません。\\n「使う」命令を使ってください。"},
    {kPronounThisUnclear, 999, u"「この」が何を表すか分かりません。\\n「～について」命令を使ってください。"},
    {kAboutNotInUse, 999, u"「～について」が使われていません。"},
    {kContentTooLarge, 999, u"64KB以上の内容は代入できません"},
    {kShapedWindowNotJpeg, 999,
     u"「変形」設定項目を利用する場合は、「絵」設定項目にJPEG形式は指定できません。"},
    {kTimerIntervalOverMinute, 999, u"タイマーの間隔は、１分以下です。"},
    {kIntervalInvalid, 999, u"間隔の値が正しくありません。"},

    {kContentMustBeVariable, 999, u"内容には変数を指定する必要があります。"},

    {kNoXDisplay, 0, u"Xのディスプレイに接続できません。"},
    {kKeyGroupNotOpened, 0, u"「(」のない「)」があります。"},
    {kKeyModifierWithoutKey, 0, u"「+」「^」「%」の後にキーがありません。"},
    {kKeyGroupNotClosed, 0, u"「(」を閉じる「)」がありません。"},
    {kKeyBraceNotOpened, 0, u"「{」のない「}」があります。"},
    {kKeyBraceNotClosed, 0, u"「{」を閉じる「}」がありません。"},
    {kCharacterNotTypable, 0, u"入力できない文字 U+%1 があります。"},
    {kKeyCountNotNumber, 0, u"「{%1}」の回数が数ではありません。"},
    {kNoSuchKeyName, 0, u"「{%1}」というキーはありません。"},
    {kNoXTest, 0, u"XサーバーにXTEST拡張がありません。"},
    {kKeyboardMapUnreadable, 0, u"キーボードの配置を読めません。"},
    {kNoSpareKey, 0, u"文字を割り当てる空きキーがありません。"},
    {kNoModifierKeys, 0, u"キーボードに修飾キーがありません。"},
    {kNoCp932Converter, 0, u"CP932の変換器を開けません。"},
    {kNoFocusedWindow, 0, u"フォーカスのあるウィンドウがありません。"},
    {kNoSuchWindow, 0, u"「%1」というウィンドウは見つかりません。"},

    {kDifferentDirections, 8, u"異なる方向の要素を交換することはできません。"},
    {kColumnNumberInvalid, 99, u"列番号が正しくありません。"},

    {kSettingInfoMissing, 90, u"設定に必要な情報が不足しています。"},
    {kRegistryKeyAffectsSystem, 0, u"このキーはシステムに影響を及ぼすため削除できません。\\n%1"},
    {kRegistryReadFailed, 26, u"レジストリの読み込みに失敗しました\\n%1"},
    {kWriteSoonBeforeVerb, 0, u"「すぐに%1」を「すぐ%1」へ変更してください。"},
    {kByteListInvalid, 90, u"バイナリ配列が正しくありません。\\nバイナリ配列は10進数で指定してください。"},
    {kAttributeToGet, 0, u"取得したい属性を指定して下さい"},
    {kConfirmReplace, 0, u"「%1」は、すでにあります。置き換えますか？"},
    {kSystemCause, 999, u"%1"},
    {kTextNotInCodePage, 0,
     u"「%1」はShift_JIS（CP932）で書けない文字です。\\n"
     u"UTF-8で書くには、「ＵＴＦ８で保存」のように文字コードを指定してください。"},
    {kNoDisplayHint, 0,
     u"画面のない環境でウィンドウを使うには、QT_QPA_PLATFORM=offscreen を設定してください。"},
};
// clang-format on

constexpr bool InIdOrder() {
    // Row indexes kRows by the id's value, so row i must hold the id whose value is i; one row out
    // of place would make every later id read its neighbour's number and text.
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (size_t(kRows[i].id) != i) return false;
    // The count check catches an id added to the enum without a row, which the loop alone would
    // miss.
    return std::size(kRows) == size_t(kCount);
}
// Reordering rows or adding an id without its row fails the build here rather than giving wrong
// messages at run time.
static_assert(InIdOrder(), "one row per id, in the order of the ids");

const MessageRow& Row(Id id) {
    // An id outside the table, such as kCount or a value cast from a wider number, falls back to
    // kUnknownError's row, number 999, whose text comes from the message table.
    return kRows[size_t(id) < std::size(kRows) ? size_t(id) : size_t(kUnknownError)];
}

} // namespace

int Number(Id id) {
    return Row(id).number;
}

QString Text(Id id) {
    const MessageRow& row = Row(id);
    // For example, kMissingBlank has number 7 and no text, so it reads key "7" of table 106.
    // kOutOfMemory also has number 7 but keeps its own text and never reaches this lookup. A key
    // missing from the table gives an empty text.
    if (row.text.empty()) return LookupResource(res::kMessages, QString::number(row.number));
    // The size is passed explicitly, so the conversion takes exactly the view's code units. A
    // "\\n" in a row stays a backslash and an "n", as in the table.
    return QString::fromUtf16(row.text.data(), qsizetype(row.text.size()));
}

QString Filled(Id id, std::initializer_list<QStringView> inserts) {
    const QString text = Text(id);
    QString out;
    // Most texts grow only by their inserts, so reserving the template's length saves most
    // reallocations.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only one digit after "%" counts: "%10" is "%1" followed by a literal "0", and a "%" at
        // the end or before a non-digit is copied as is.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            // The number becomes a zero-based index, so "%2" selects the second insert (n = 1).
            const size_t n = size_t(text[i + 1].unicode() - u'1');
            // A marker with no matching insert, such as "%2" when one insert is given, is copied
            // unchanged.
            if (n < inserts.size()) {
                out.append(inserts.begin()[n]);
                // This skips the digit. Inserted text is appended without being scanned again, so
                // an insert that itself contains "%1" stays literal.
                ++i;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

} // namespace kvs::msg
