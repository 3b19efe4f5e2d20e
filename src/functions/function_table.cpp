// The function table: built-in functions by name, in their registration order.
#include "functions/function_handlers.h"

#include <string_view>

namespace kvs {
namespace {

// clang-format off
constexpr FunctionRow kFunctionRows[] = {
    {u"応答,それ", 0, u"", FnAnswer},
    {u"質問", 2, u"を,で,として", FnAsk},
    {u"入力", 1, u"を,で,として", FnInput},
    {u"押したボタン", 0, u"", FnEventField<EventField::MouseButton>},
    {u"マウスの横", 0, u"", FnEventField<EventField::MouseX>},
    {u"マウスの縦", 0, u"", FnEventField<EventField::MouseY>},
    {u"押したキー", 0, u"", FnEventField<EventField::KeyName>},
    {u"押したキー番号", 0, u"", FnEventField<EventField::KeyCodeAndShift>},
    {u"ドロップされたファイル", 0, u"", FnEventField<EventField::DroppedFiles>},
};
// clang-format on

} // namespace

// "応答" / "それ": the last answer; "オブジェクト" when it was an object.
void FnAnswer(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result =
        kvs.LastResult() == QString(kSplitMark) ? QStringLiteral("オブジェクト") : kvs.LastResult();
}

void RegisterFunctions(FunctionTable& table) {
    RegisterRows(table, kFunctionRows);
    RegisterEncodingFunctions(table);
    RegisterFileFunctions(table);
    RegisterPatternFunctions(table);
    RegisterListFunctions(table);
    RegisterNumberFunctions(table);
    RegisterDateFunctions(table);
    RegisterSystemFunctions(table);
    RegisterRegistryFunctions(table);
    RegisterStringFunctions(table);
}

} // namespace kvs
