#include "model/variables.h"

#include "model/caches.h"
#include "model/entry_table.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <algorithm>
#include <cmath>

namespace kvs {

void Variable::ReadNumber() const {
    number_ = num::ParseNumber(Text());
    numberVersion_ = Version;
}

const std::vector<qsizetype>& Variable::Separators() const {
    separatorsAsked_ = true;
    return FoundSeparators();
}

const std::vector<qsizetype>& Variable::FoundSeparators() const {
    if (separatorVersion_ != Version) {
        const QString& text = Text();
        ListSeparators(text, separators_);
        wideSeparators_ = std::any_of(separators_.begin(), separators_.end(),
                                      [&](qsizetype pos) { return text[pos] != u','; });
        separatorVersion_ = Version;
    }
    return separators_;
}

qsizetype Variable::ItemCountForAppend() const {
    // A list of recorded items holds no separators but "," (see AppendedItem).
    if (itemNumbersVersion_ == Version) return qsizetype(itemNumbers_.size());
    const qsizetype separators = qsizetype(FoundSeparators().size());
    return wideSeparators_ ? -1 : ListItemCount(Text(), separators);
}

bool Variable::HasWideSeparators() const {
    Separators();
    return wideSeparators_;
}

void Variable::NoteAppended(qsizetype offset, const std::vector<qsizetype>& separators) {
    const bool valid = separatorVersion_ == Version;
    ++Version;
    if (valid) {
        for (qsizetype pos : separators) {
            separators_.push_back(offset + pos);
            if (value_.Text()[offset + pos] != u',') wideSeparators_ = true;
        }
        separatorVersion_ = Version;
    }
}

void Variable::NoteAppendedCommas(qsizetype from, qsizetype commas) {
    const bool valid = separatorVersion_ == Version;
    ++Version;
    if (valid) {
        for (qsizetype k = 0; k < commas; ++k)
            separators_.push_back(from + k);
        separatorVersion_ = Version;
    }
}

void Variable::AppendedItem(qsizetype from, qsizetype commas, qsizetype count, qint64 n,
                            num::MaybeNumber number) {
    // The record goes on while every item so far is in it; a list of at most one item
    // starts it (the one item's text reaches up to the first separator appended).
    const bool recorded =
        count <= 1 || (itemNumbersVersion_ == Version && itemNumbers_.size() == size_t(count));
    NoteAppendedCommas(from, commas);
    if (!recorded || !number) {
        if (!itemNumbers_.empty()) itemNumbers_ = {};
        return;
    }
    if (count <= 1) {
        itemNumbers_.clear();
        if (count == 1) itemNumbers_.push_back(num::ParseNumber(QStringView(Text()).left(from)));
    }
    // The items between are empty texts, which are no numbers.
    if (itemNumbers_.size() != size_t(n - 1)) itemNumbers_.resize(size_t(n - 1));
    itemNumbers_.push_back(*number);
    itemNumbersVersion_ = Version;
    // The record counts the items: separators nothing asked for are not kept up meanwhile
    // (they are found again when asked for).
    if (!separatorsAsked_ && separatorVersion_ == Version) {
        separatorVersion_ = ~quint64(0);
        separators_ = {};
    }
}

bool Variable::AppendRecordedNumber(qint64 n, double number, QStringView digits) {
    if (itemNumbersVersion_ != Version || n < 2 || qint64(itemNumbers_.size()) != n - 1)
        return false;
    QString& text = value_.TextForChange();
    const qsizetype from = text.size();
    AppendCommaAndItem(text, digits);
    NoteAppendedCommas(from, 1);
    itemNumbers_.push_back(number);
    itemNumbersVersion_ = Version;
    return true;
}

void Variable::Append(QStringView text, const std::vector<qsizetype>& separators) {
    QString& value = value_.TextForChange();
    const qsizetype offset = value.size();
    value.append(text);
    NoteAppended(offset, separators);
}

DictionaryLine Variable::FindEntry(QStringView key) const {
    const QString& text = Text();
    if (dictionaryVersion_ != Version) {
        // A key looked up once in a version of the value (perhaps the only one) is searched
        // for as it stands; the next one pays for the index.
        if (kDictionaryIndexAfter > 1 && dictionaryAsked_ != Version) {
            dictionaryAsked_ = Version;
            return FindDictionaryLine(text, key);
        }
        if (!dictionary_) dictionary_ = std::make_unique<DictionaryIndex>();
        dictionary_->Build(text);
        dictionaryVersion_ = Version;
    }
    return dictionary_->Find(text, key);
}

void Variable::WriteEntry(DictionaryLine line, QStringView key, const QString& value) {
    const bool indexed = dictionaryVersion_ == Version;
    QString& text = value_.TextForChange();
    const DictionaryLine written = WriteDictionaryEntry(text, line, key, value);
    ++Version;
    if (indexed) {
        dictionary_->Written(text, line, written);
        dictionaryVersion_ = Version;
    } else {
        // A key was looked up in this version: the next one builds the index.
        dictionaryAsked_ = Version;
    }
}

VariableTable::VariableTable(VariableScopes& scopes, Kind kind) : scopes_(scopes), kind_(kind) {
    Changed();
}

VariableTable::~VariableTable() {
    if (count_ > 0) ++scopes_.epoch_;
}

Variable* VariableTable::Find(const QString& name) {
    return const_cast<Variable*>(std::as_const(*this).Find(name));
}

const Variable* VariableTable::Find(const QString& name) const {
    const qsizetype index = IndexOf(name);
    return index < 0 ? nullptr : vars_[size_t(index)].get();
}

qsizetype VariableTable::IndexOf(const QString& name) const {
    if (count_ == 0 || name.isEmpty()) return -1;
    if (count_ <= kScanLimit) {
        // The latest variable of a name wins, as in the map.
        const FoldedEqual equal;
        for (auto i = qsizetype(count_) - 1; i >= 0; --i)
            if (equal(vars_[size_t(i)]->Name, name)) return i;
        return -1;
    }
    const auto it = byKey_.find(name);
    return it == byKey_.end() ? -1 : it->second;
}

namespace {

// Shapes are interned: one id for each name added to each shape, ids never reused. The
// names that recently extended a shape are remembered by their text's identity first, as
// every call of a procedure makes its parameters from the same strings.
struct ShapeKey {
    quint64 parent;
    QString name;
    bool operator==(const ShapeKey& o) const {
        return parent == o.parent && FoldedEqual()(name, o.name);
    }
};
struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const noexcept {
        return FoldedHash()(k.name) ^ (k.parent * 0x9E3779B97F4A7C15ull);
    }
};
struct RecentShape {
    quint64 parent = 0;
    QString name;
    quint64 shape = 0;
};

} // namespace

struct VariableScopes::Shapes {
    std::unordered_map<ShapeKey, quint64, ShapeKeyHash> ids;
    RecentShape recent[64];
    quint64 last = 0;
};

VariableScopes::VariableScopes() : shapes_(std::make_unique<Shapes>()) {}
VariableScopes::~VariableScopes() = default;

quint64 VariableScopes::ExtendShape(quint64 parent, const QString& name) {
    const size_t slot = (size_t(quintptr(name.constData())) >> 4 ^ parent) & 63;
    RecentShape& r = shapes_->recent[slot];
    // Only strings that own their characters: their identity stands for their text.
    if (r.parent == parent && r.name.constData() == name.constData() &&
        r.name.size() == name.size() && name.data_ptr().isMutable())
        return r.shape;
    if (shapes_->ids.size() >= kShapeLimit) shapes_->ids.clear(); // later ids stay new
    auto [it, added] = shapes_->ids.try_emplace(ShapeKey{parent, name}, 0);
    if (added) it->second = ++shapes_->last;
    r = RecentShape{parent, name, it->second};
    return it->second;
}

Variable& VariableTable::Create(const QString& name) {
    return Create(name, scopes_.ExtendShape(shape_, name));
}

Variable& VariableTable::CreateSlowly(const QString& name, quint64 shape) {
    Changed();
    shape_ = shape;
    // A cleared table's variables are used again (they were emptied when it was cleared).
    if (count_ == vars_.size()) vars_.push_back(std::make_unique<Variable>());
    Variable& v = *vars_[count_];
    ++count_;
    if (v.Name.constData() != name.constData() || v.Name.size() != name.size()) v.Name = name;
    if (count_ == kScanLimit + 1) {
        for (size_t i = 0; i < count_; ++i)
            byKey_[vars_[i]->Name] = qsizetype(i);
    } else if (count_ > kScanLimit) {
        byKey_[name] = qsizetype(count_) - 1;
    }
    return v;
}

void VariableTable::Clear() {
    if (count_ == 0) return;
    ++scopes_.epoch_;
    Changed();
    shape_ = 0;
    if (!byKey_.empty()) byKey_.clear();
    // A few emptied variables are kept for the next use of the table.
    constexpr size_t kKept = 16;
    for (size_t i = 0; i < count_ && i < kKept; ++i)
        vars_[i]->Empty();
    if (vars_.size() > kKept) vars_.resize(kKept);
    count_ = 0;
}

Variable& VariableTable::FindOrCreate(const QString& name) {
    if (Variable* v = Find(name)) return *v;
    return Create(name);
}

QString CsvToTable(const QString& csv) {
    QString text = csv;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) text.chop(1);
    QStringList rows;
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.split(u',');
        QStringList cells;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QString field = TrimBlanks(fields[i]);
            if (field.startsWith(u'"')) {
                // A quoted field runs, across commas, to the field that ends with a quote.
                while (!(field.size() >= 2 && field.endsWith(u'"')) && i + 1 < fields.size()) {
                    ++i;
                    field += u',' + fields[i];
                    field = TrimBlanks(field);
                }
                if (field.size() >= 2 && field.endsWith(u'"'))
                    field = field.mid(1, field.size() - 2);
                else
                    field = field.mid(1);
                field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
            cells.append(EscapeListItem(field));
        }
        rows.append(cells.join(u','));
    }
    return rows.join(u"\r\n");
}

QString BytesToList(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size() * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) out.append(u',');
        out.append(QString::number(quint8(bytes[i])));
    }
    return out;
}

QByteArray ListToBytes(const QString& list) {
    QByteArray out;
    if (list.isEmpty()) return out;
    for (QStringView item : QStringView(list).split(u',')) {
        const auto v = num::ParseNumber(item);
        const auto n = v ? num::ToInt64(*v) : std::nullopt;
        out.append(char(quint8(n ? (*n & 0xFF) : 0)));
    }
    return out;
}

QStringView TrimBlanks(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString TrimBlanks(const QString& text) {
    if (text.isEmpty() || (text.front() != u' ' && text.back() != u' ')) return text;
    return TrimBlanks(QStringView(text)).toString();
}

} // namespace kvs
