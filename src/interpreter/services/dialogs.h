// The common dialogs: choosing files, a folder, a colour and a font. Each answers nothing
// when the user cancels. The defaults answer as a user who always cancels.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvs {

struct FontChoice {
    QString Family;
    double Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    quint32 Colour = 0; // 0x00BBGGRR
};

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;

    // `filter` as the language writes it ("テキスト|*.txt|すべて|*.*"); several files when
    // `multiple` is set.
    virtual std::optional<QStringList> OpenFiles(const QString& title, const QString& folder,
                                                 const QString& filter, bool multiple) {
        (void)title, (void)folder, (void)filter, (void)multiple;
        return std::nullopt;
    }
    virtual std::optional<QString> SaveFile(const QString& title, const QString& path,
                                            const QString& filter) {
        (void)title, (void)path, (void)filter;
        return std::nullopt;
    }
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& folder) {
        (void)title, (void)folder;
        return std::nullopt;
    }
    virtual std::optional<quint32> ChooseColour(quint32 initial) {
        (void)initial;
        return std::nullopt;
    }
    virtual std::optional<FontChoice> ChooseFont(const FontChoice& initial) {
        (void)initial;
        return std::nullopt;
    }
};

} // namespace kvs
