// The words that make or name a window ("ウィンドウ", "固定ウィンドウ" ...), with the window
// kind each stands for. Data shared by the object layer, which makes the windows, and the
// program, which loads the object layer when a script first names one.
#pragma once

#include <QStringView>
#include <string_view>

namespace kvs::res {

struct WindowKindRow {
    std::u16string_view word;
    int number;
};

// Tested in this order.
inline constexpr WindowKindRow kWindowKinds[] = {
    {u"ウィンドウ", 0},       {u"固定ウィンドウ", 1},       {u"縁無しウィンドウ", 2},
    {u"ツールウィンドウ", 3}, {u"固定ツールウィンドウ", 4}, {u"フルスクリーン", 5},
};

// The row of the word a text starts with; null when it starts with none.
inline const WindowKindRow* WindowKindOf(QStringView text) {
    for (const WindowKindRow& row : kWindowKinds)
        if (text.startsWith(QStringView(row.word.data(), qsizetype(row.word.size())))) return &row;
    return nullptr;
}

} // namespace kvs::res
