// Hashing and comparing names as the interpreter's tables do: exactly (NameHash) or
// without regard to letter case (FoldedHash, FoldedEqual), without making folded copies.
#pragma once

#include <QString>

namespace kvs {

// A quick hash for the short names of the interpreter's tables (FNV-1a over UTF-16 units).
struct NameHash {
    size_t operator()(const QString& s) const noexcept {
        quint64 h = 1469598103934665603ull;
        const QChar* p = s.constData();
        for (qsizetype i = 0, n = s.size(); i < n; ++i) {
            h ^= p[i].unicode();
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

// Hash and equality of names without regard to letter case, for keyed tables: no folded
// copy of a name is made.
inline bool MayHaveCase(char16_t u) {
    if (u >= 0x3000 && u < 0xA640) return false; // kana, kanji and CJK punctuation
    return u < 0x0590 || (u >= 0x10A0 && u < 0x1100) || (u >= 0x13A0 && u < 0x1400) ||
           (u >= 0x1C80 && u < 0x1CC0) || (u >= 0x1E00 && u < 0x2000) ||
           (u >= 0x2100 && u < 0x2200) || (u >= 0x24B0 && u < 0x2500) ||
           (u >= 0x2C00 && u < 0x2D30) || (u >= 0xA640 && u < 0xA800) ||
           (u >= 0xAB70 && u < 0xABC0) || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xD800 && u < 0xDC00);
}
// A UTF-16 unit folded as the hash folds it.
inline char16_t FoldChar(char16_t u) {
    if (u < 0x80) return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return MayHaveCase(u) ? char16_t(QChar::toCaseFolded(u)) : u;
}
// The hash of a text folded unit by unit as Qt's comparison without regard to case folds
// it (a low surrogate after a high one as the folded code point of the pair), so that texts
// it finds equal hash alike.
inline size_t FoldedHashOf(QStringView s) noexcept {
    quint64 h = 1469598103934665603ull;
    const char16_t* p = s.utf16();
    for (qsizetype i = 0, n = s.size(); i < n; ++i) {
        char32_t u = p[i];
        if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(p[i - 1]))
            u = QChar::toCaseFolded(QChar::surrogateToUcs4(p[i - 1], char16_t(u)));
        else
            u = FoldChar(char16_t(u));
        h ^= u;
        h *= 1099511628211ull;
    }
    return size_t(h);
}
struct FoldedHash {
    size_t operator()(const QString& s) const noexcept { return FoldedHashOf(s); }
};
struct FoldedEqual {
    bool operator()(const QString& a, const QString& b) const noexcept {
        if (a.size() != b.size()) return false;
        // The same spelling is the common case; a differing character decides at once
        // unless both may have case.
        const QChar* p = a.constData();
        const QChar* q = b.constData();
        for (qsizetype i = 0, n = a.size(); i < n; ++i) {
            const char16_t x = p[i].unicode(), y = q[i].unicode();
            if (x == y) continue;
            if (x < 0x80 && y < 0x80) {
                if ((x | 0x20) != (y | 0x20) || (x | 0x20) < u'a' || (x | 0x20) > u'z')
                    return false;
                continue;
            }
            if (QChar::isSurrogate(x) || QChar::isSurrogate(y))
                return a.compare(b, Qt::CaseInsensitive) == 0;
            if (FoldChar(x) != FoldChar(y)) return false;
        }
        return true;
    }
};

} // namespace kvs
