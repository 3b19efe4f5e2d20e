// Values and variables. Every value is text: arrays are comma lists, tables are CR LF lines
// of comma lists, dictionaries are CR LF lines of key=value (text/list_values.h reads and
// writes them).
#pragma once

#include "model/entry_table.h"
#include "model/value.h"
#include "text/list_values.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kvs {

// A variable: its name and text value. A whole number stored by arithmetic is kept as a
// number and written out as text only when the text is read; the value is the same text
// either way. Caches of the value's number and list separators are keyed by Version, which
// every write advances, so they never outlive the value they describe.
class Variable {
public:
    QString Name;
    quint64 Version = 0;

    // The value as text.
    const QString& Text() const { return value_.Text(); }
    const Value& Get() const { return value_; }
    void Set(const QString& value) {
        value_.SetText(value);
        ++Version;
    }
    void Set(QString&& value) {
        value_.SetText(std::move(value));
        ++Version;
    }
    void Set(Value&& value) {
        value_ = std::move(value);
        ++Version;
        if (const auto n = value_.HeldNumber()) RememberNumber(*n);
    }
    void Set(const Value& value) {
        value_ = value;
        ++Version;
        if (const auto n = value_.HeldNumber()) RememberNumber(*n);
    }
    // The value, taken out of the variable (which is left empty).
    Value TakeValue() {
        ++Version;
        Value taken = std::move(value_);
        value_.Clear();
        return taken;
    }
    // Stores a number (its text is the number's text form); `held` as Value::SetNumber's.
    void SetNumber(double value, bool held = false) {
        ++Version;
        if (value_.SetNumber(value, held)) RememberNumber(value);
    }
    // Takes another variable's value, a number held without its text staying so.
    void SetFrom(const Variable& other) {
        if (const auto n = other.value_.HeldNumber()) {
            ++Version;
            value_.SetHeldNumber(*n);
            RememberNumber(*n);
            return;
        }
        Set(other.value_.Text());
    }
    // The number a whole number was stored as (its text is that number's text), else
    // none: the value may then be read as a number without reading its text.
    num::MaybeNumber HeldNumber() const { return value_.HeldNumber(); }
    // Makes the variable an empty one (its name stays), freeing what its value held.
    void Empty() {
        value_.Clear();
        if (separators_.capacity() != 0) separators_ = {};
        if (itemNumbers_.capacity() != 0) itemNumbers_ = {};
        wideSeparators_ = false;
        separatorsAsked_ = false;
        dictionary_.reset();
        ++Version;
    }
    // The text for an append in place; call AppendedInPlace after changing it.
    QString& TextForAppend() { return value_.TextForChange(); }
    // Notes an append in place; newSeparators are the positions of the list separators in
    // the appended text, counted from the start of the whole value.
    void AppendedInPlace(const std::vector<qsizetype>& newSeparators) {
        NoteAppended(0, newSeparators);
    }
    // The same for an item n appended to a list of `count` items (those between are empty),
    // the `commas` separators it added standing from `from` on; `number` is the item's
    // number when the item is a held number (else none is known).
    void AppendedItem(qsizetype from, qsizetype commas, qsizetype count, qint64 n,
                      num::MaybeNumber number);
    // Appends item n, the held number `number` written as `digits`, to a list of n - 1 items
    // whose numbers are recorded, as an append of the item would (see AppendedItem); false,
    // and nothing done, when the list is no such list.
    bool AppendRecordedNumber(qint64 n, double number, QStringView digits);
    // The number of items of the list, for an append at its end; -1 when it holds separators
    // other than ",". This does not count as asking for the separators (see AppendedItem).
    qsizetype ItemCountForAppend() const;
    // The number of item n (from 1) as an append recorded it (see AppendedItem), or null
    // when none is recorded: the item's text then tells.
    const num::MaybeNumber* RecordedItemNumber(qint64 n) const {
        return itemNumbersVersion_ == Version && quint64(n - 1) < itemNumbers_.size()
                   ? &itemNumbers_[size_t(n - 1)]
                   : nullptr;
    }
    // Appends a text whose list separators stand at `separators` (counted from its start).
    void Append(QStringView text, const std::vector<qsizetype>& separators);

    // The value as a number (its numeric value, or none when the value is not numeric).
    num::MaybeNumber Number() const {
        if (numberVersion_ != Version) ReadNumber();
        return number_;
    }
    // Positions of the list separators ("," "、" "，") in the text, ascending.
    const std::vector<qsizetype>& Separators() const;
    // Whether the value holds "、" or "，" (list separators other than ",").
    bool HasWideSeparators() const;

    // The line of a key in the value as a dictionary, as FindDictionaryLine finds it. The
    // first key looked up in a version of the value is searched for line by line; the next
    // one (or the first, in a build with tiny caches) builds an index of the lines, which a
    // write of an entry keeps up.
    DictionaryLine FindEntry(QStringView key) const;
    // The value of the key's entry, decoded; none when no line has the key.
    std::optional<QString> Entry(QStringView key) const {
        return DictionaryValueAt(Text(), FindEntry(key), key.size());
    }
    // Writes an entry in place, `line` being where FindEntry found the key in this version
    // of the value (see WriteDictionaryEntry).
    void WriteEntry(DictionaryLine line, QStringView key, const QString& value);
    // Whether an index of the value's dictionary lines serves this version of the value.
    bool HasDictionaryIndex() const { return dictionaryVersion_ == Version; }

private:
    void ReadNumber() const;
    // The separators, worked out when they are not known (Separators without asking).
    const std::vector<qsizetype>& FoundSeparators() const;
    // Notes an append: the new separators stand at `offset` + each of `separators`.
    void NoteAppended(qsizetype offset, const std::vector<qsizetype>& separators);
    // The same for `commas` commas standing from `from` on.
    void NoteAppendedCommas(qsizetype from, qsizetype commas);
    void RememberNumber(double value) {
        number_ = value;
        numberVersion_ = Version;
    }

    Value value_;
    mutable quint64 numberVersion_ = ~quint64(0);
    mutable num::MaybeNumber number_;
    mutable quint64 separatorVersion_ = ~quint64(0);
    mutable std::vector<qsizetype> separators_;
    mutable bool wideSeparators_ = false;
    // Whether anything but an append asked for the separators: while nothing did, a list
    // whose item numbers are recorded does not keep them up as it grows.
    mutable bool separatorsAsked_ = false;
    // The numbers of the items of a list built by appending items (an array filled through
    // its indexes), one for each item; valid while itemNumbersVersion_ is Version.
    quint64 itemNumbersVersion_ = ~quint64(0);
    std::vector<num::MaybeNumber> itemNumbers_;
    // The index of the value's dictionary lines, valid while dictionaryVersion_ is Version;
    // dictionaryAsked_ is the version in which a key was last searched for line by line.
    mutable std::unique_ptr<DictionaryIndex> dictionary_;
    mutable quint64 dictionaryVersion_ = ~quint64(0);
    mutable quint64 dictionaryAsked_ = ~quint64(0);
};

// What the variable tables of one interpreter share: the counters that tell remembered
// lookups whether they still hold, and the interned shapes of tables (one id for each name
// added to each shape, ids never reused while the interpreter lives). Owned by the
// interpreter; it must outlive every table made with it.
class VariableScopes {
public:
    VariableScopes();
    ~VariableScopes();
    VariableScopes(const VariableScopes&) = delete;
    VariableScopes& operator=(const VariableScopes&) = delete;

    // Advances whenever variables go away (a table is cleared or destroyed) and when every
    // remembered lookup is dropped: a variable found before may then be gone.
    quint64 Epoch() const { return epoch_; }
    // Advances whenever a variable comes or goes in a table that is no procedure's (file
    // and global variables), when such a table is made (a name outside procedures may then
    // mean another variable), and when every remembered lookup is dropped.
    quint64 OuterGeneration() const { return outerGeneration_; }
    // Drops every remembered lookup (a program was swapped for another).
    void Invalidate() {
        ++epoch_;
        ++outerGeneration_;
    }

private:
    friend class VariableTable;
    // The id of the shape `parent` extended by `name` (case ignored).
    quint64 ExtendShape(quint64 parent, const QString& name);

    quint64 epoch_ = 1;
    quint64 outerGeneration_ = 1;
    struct Shapes;
    std::unique_ptr<Shapes> shapes_;
};

// A collection of variables keyed by name without regard to letter case, in creation
// order. Addresses of variables stay valid for the table's life.
class VariableTable {
public:
    // A procedure's table is told apart by its shape alone (see Shape): its changes leave
    // the outer generation of the scopes alone.
    enum class Kind { Outer, Procedure };
    explicit VariableTable(VariableScopes& scopes, Kind kind = Kind::Outer);
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // Names the sequence of names the table holds, in creation order and without regard to
    // case: tables of equal shape find every name at the same position. 0 when empty.
    quint64 Shape() const { return shape_; }

    Variable* Find(const QString& name);
    const Variable* Find(const QString& name) const;
    // The position of the variable of that name (-1 when none).
    qsizetype IndexOf(const QString& name) const;
    Variable& At(qsizetype index) { return *vars_[size_t(index)]; }
    Variable& Create(const QString& name); // a new empty variable (replaces nothing)
    // The same, where the caller knows the shape the name makes of the table's shape (a
    // procedure's parameters: see ExtendedShape).
    Variable& Create(const QString& name, quint64 shape) {
        // A small table used again with the same names (a procedure's parameters): the
        // emptied variable in place already has the name.
        if (count_ < kScanLimit && count_ < vars_.size()) [[likely]] {
            Variable& v = *vars_[count_];
            if (v.Name.constData() == name.constData() && v.Name.size() == name.size()) {
                Changed();
                shape_ = shape;
                ++count_;
                return v;
            }
        }
        return CreateSlowly(name, shape);
    }
    // The shape of a table of shape `shape` after `name` was added to it.
    quint64 ExtendedShape(quint64 shape, const QString& name) {
        return scopes_.ExtendShape(shape, name);
    }
    Variable& FindOrCreate(const QString& name);
    // Removes every variable (the table can be used again).
    void Clear();
    // The variables in creation order.
    struct Range {
        using Slot = std::vector<std::unique_ptr<Variable>>::const_iterator;
        struct Iterator {
            Slot slot;
            const Variable& operator*() const { return **slot; }
            Iterator& operator++() {
                ++slot;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return slot != other.slot; }
        };
        Slot first, last;
        Iterator begin() const { return {first}; }
        Iterator end() const { return {last}; }
    };
    Range All() const { return {vars_.cbegin(), vars_.cbegin() + qsizetype(count_)}; }
    bool IsEmpty() const { return count_ == 0; }

private:
    // Small tables (procedure variables, mostly) are searched in order; larger ones keep a
    // map by name.
    static constexpr size_t kScanLimit = 8;
    Variable& CreateSlowly(const QString& name, quint64 shape);
    // A variable came or went (or the table was made).
    void Changed() {
        if (kind_ == Kind::Outer) ++scopes_.outerGeneration_;
    }

    // The first count_ are the table's variables; each stays at its address.
    std::vector<std::unique_ptr<Variable>> vars_;
    size_t count_ = 0;
    // Positions by name, ignoring case (the latest variable of a name).
    std::unordered_map<QString, qsizetype, FoldedHash, FoldedEqual> byKey_;
    VariableScopes& scopes_;
    Kind kind_;
    quint64 shape_ = 0;
};

// Where a name was last found: valid while the shape of the procedure variables is the same
// and, for a name not found among them, the outer generation (see VariableScopes) and the
// program too. A variable of the procedure is remembered by its position, so that the
// lookup serves every call of a procedure (recursive ones too) whose variables were made in
// the same order.
struct VariableLookupCache {
    quint64 procedureShape = 0;
    quint64 outerGeneration = 0; // none: never valid
    qint32 program = -1;
    qsizetype procedureIndex = -1; // the position in the procedure variables, -1 elsewhere
    Variable* variable = nullptr;  // a file or global variable, or none
    // Whether the name is a plain name (see IsPlainName), once known (-1: not yet). A
    // cache is kept for one name, so this holds for its life.
    qint8 plain = -1;
};

// CSV text to a table value: each line a row, fields trimmed and in the list escape form,
// quoted fields may hold commas (the quotes are removed).
QString CsvToTable(const QString& csv);

// Byte utilities: bytes to a comma list of decimal numbers and back (non-numeric items
// become 0, values are taken modulo 256).
QString BytesToList(const QByteArray& bytes);
QByteArray ListToBytes(const QString& list);

// Half-width blank trimming (full-width blanks stay), as the whole interpreter trims.
QString TrimBlanks(const QString& text);
QStringView TrimBlanks(QStringView text);

} // namespace kvs
