#include "platform/fonts.h"

#include "text/text_width.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <array>
#include <string_view>

namespace kvs {
namespace {

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The families of Debian's Japanese font packages that show each face, the most fitting
// first: the IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho), whose widths follow the
// Windows fonts scripts name, then Takao (fonts-takao), IPAex (fonts-ipaexfont), VL
// (fonts-vlgothic) and Noto CJK (fonts-noto-cjk). A face none of whose families is installed
// is shown by its other pitch, then by the Gothic of its pitch, then by that Gothic's other
// pitch, and last by any family with Japanese glyphs.
struct FaceRow {
    JapaneseFace face;
    std::array<std::u16string_view, 5> families;
    JapaneseFace otherPitch;
    JapaneseFace gothic;
};
constexpr FaceRow kFaces[] = {
    {JapaneseFace::Gothic,
     {u"IPAGothic", u"TakaoGothic", u"VL Gothic", u"Noto Sans Mono CJK JP"},
     JapaneseFace::PGothic,
     JapaneseFace::Gothic},
    {JapaneseFace::PGothic,
     {u"IPAPGothic", u"TakaoPGothic", u"IPAexGothic", u"VL PGothic", u"Noto Sans CJK JP"},
     JapaneseFace::Gothic,
     JapaneseFace::PGothic},
    {JapaneseFace::Mincho,
     {u"IPAMincho", u"TakaoMincho"},
     JapaneseFace::PMincho,
     JapaneseFace::Gothic},
    {JapaneseFace::PMincho,
     {u"IPAPMincho", u"TakaoPMincho", u"IPAexMincho", u"Noto Serif CJK JP"},
     JapaneseFace::Mincho,
     JapaneseFace::PGothic},
};

// The font names of scripts, each in the spelling of the system that has the font; the other
// spellings (half-width letters, full-width letters and blanks) are made from these.
struct ScriptFontName {
    std::u16string_view name;
    JapaneseFace face;
};
constexpr ScriptFontName kScriptFontNames[] = {
    {u"ＭＳ ゴシック", JapaneseFace::Gothic},     {u"MS Gothic", JapaneseFace::Gothic},
    {u"ＭＳ Ｐゴシック", JapaneseFace::PGothic},  {u"MS PGothic", JapaneseFace::PGothic},
    {u"ＭＳ 明朝", JapaneseFace::Mincho},         {u"MS Mincho", JapaneseFace::Mincho},
    {u"ＭＳ Ｐ明朝", JapaneseFace::PMincho},      {u"MS PMincho", JapaneseFace::PMincho},
    {u"ＭＳ ＵＩ Gothic", JapaneseFace::PGothic}, {u"MS UI Gothic", JapaneseFace::PGothic},
    {u"メイリオ", JapaneseFace::PGothic},         {u"Meiryo", JapaneseFace::PGothic},
};

// The proportional Gothic is what the desktops of Japanese systems show their text in.
constexpr JapaneseFace kDefaultFace = JapaneseFace::PGothic;

const FaceRow& RowOf(JapaneseFace face) {
    for (const FaceRow& row : kFaces)
        if (row.face == face) return row;
    return kFaces[0];
}

QString InstalledFamilyOf(JapaneseFace face) {
    for (std::u16string_view family : RowOf(face).families)
        if (!family.empty() && QFontDatabase::hasFamily(ToQString(family)))
            return ToQString(family);
    return QString();
}

bool HasJapaneseGlyphs(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

// A name as scripts may write it: as given, with half-width letters and blanks, and with
// full-width letters and half-width or full-width blanks. (Qt ignores the letter case of
// names.)
QStringList SpellingsOf(const QString& name) {
    const QString wide = ToFullWidth(name);
    QString wideLetters = wide;
    wideLetters.replace(u'\u3000', u' ');
    QStringList spellings{name, name.normalized(QString::NormalizationForm_KC), wide, wideLetters};
    spellings.removeDuplicates();
    return spellings;
}

} // namespace

QString JapaneseFamily(JapaneseFace face) {
    const FaceRow& row = RowOf(face);
    for (JapaneseFace tried : {face, row.otherPitch, row.gothic, RowOf(row.gothic).otherPitch})
        if (QString family = InstalledFamilyOf(tried); !family.isEmpty()) return family;
    const QStringList any = QFontDatabase::families(QFontDatabase::Japanese);
    return any.isEmpty() ? QString() : any.first();
}

void SetUpFonts() {
    if (JapaneseFamily(kDefaultFace).isEmpty()) {
        qWarning("No font with Japanese glyphs is installed: Japanese text shows as empty boxes "
                 "(on Debian: apt-get install fonts-ipafont-gothic fonts-ipafont-mincho)");
        return;
    }
    for (const ScriptFontName& row : kScriptFontNames) {
        const QString family = JapaneseFamily(row.face);
        for (const QString& spelling : SpellingsOf(ToQString(row.name))) {
            QFont::removeSubstitutions(spelling);
            QFont::insertSubstitution(spelling, family);
        }
    }
    QFont font = QApplication::font();
    if (!HasJapaneseGlyphs(QFontInfo(font).family())) {
        font.setFamilies({JapaneseFamily(kDefaultFace)});
        QApplication::setFont(font);
    }
}

QStringList InstalledFamilies() {
    QStringList families = QFontDatabase::families();
    // A generic name is shown by another family.
    families.removeIf([](const QString& name) {
        return name.startsWith(u'@') || QFontInfo(QFont(name)).family() != name;
    });
    return families;
}

} // namespace kvs
