// Variable access: the three scopes, indexes into lists and tables, dictionary entries.
#include "resources/resource_lookup.h"
#include "resources/resource_tables.h"
#include "runtime/analysis.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

namespace kvs {
namespace {

// The error of an index that is too large to be a whole number (a negative one is a
// negative index as any other).
msg::Id UnconvertibleIndex(double index) {
    return index < 0 ? msg::kNegativeIndex : msg::kNumberTooLarge;
}

// An index as a whole number; one too large to convert is reported and gives nothing.
num::MaybeWhole WholeIndex(Kvs& kvs, double index) {
    if (const auto n = num::ToInt64(index)) return n;
    kvs.ReportError(UnconvertibleIndex(index), kIconInformation);
    return std::nullopt;
}

} // namespace

num::MaybeWhole Kvs::QuickIndexSlowly(const QString& index, VariableLookupCache* cache) {
    // A plain variable or a number of plain digits, without separators or brackets.
    // (QuickIndex took a remembered variable that holds a number.)
    num::MaybeNumber number;
    if (const Variable* v = cache ? RememberedVariable(*cache) : nullptr) {
        number = v->Number();
    } else if (IsPlainNameOf(index, cache)) {
        if (const Variable* v = cache ? FindVariable(index, *cache) : FindVariable(index))
            number = v->Number();
    } else if (!index.isEmpty() && index[0] >= u'0' && index[0] <= u'9') {
        number = num::ParseNumber(index);
    }
    if (!number) return std::nullopt;
    return num::ToInt64(*number);
}

QStringList Kvs::IndexPieces(const QString& index) {
    // The common index is one term without separators: no list to cut.
    for (QChar c : index)
        if (IsListSeparator(c)) return SplitList(index, true);
    if (IsPlainName(index))
        if (const Variable* v = FindVariable(index)) return {DecodeItem(v->Text())};
    return {DecodeItem(EvaluateValue(index))};
}

Variable* Kvs::FindVariable(const QString& name) {
    if (ProcedureVariables)
        if (Variable* v = ProcedureVariables->Find(name)) return v;
    return FindOutsideProcedure(name);
}

Variable* Kvs::LookUp(const QString& name, VariableLookupCache& cache) {
    cache.procedureIndex = ProcedureVariables ? ProcedureVariables->IndexOf(name) : -1;
    cache.variable = cache.procedureIndex >= 0 ? nullptr : FindOutsideProcedure(name);
    cache.procedureShape = ProcedureVariables ? ProcedureVariables->Shape() : 0;
    cache.outerGeneration = Scopes.OuterGeneration();
    cache.program = CurrentProgram;
    return CachedVariable(cache);
}

Variable* Kvs::FindOutsideProcedure(const QString& name) {
    if (const ProgramRecord* program = Context.ProgramAt(CurrentProgram))
        if (VariableTable* file = program->FileVariables.get())
            if (Variable* v = file->Find(name)) return v;
    return globals_->Find(name);
}

VariableTable& Kvs::CurrentFileVariables() {
    ProgramRecord* const program = Context.ProgramAt(CurrentProgram);
    if (!program) return *globals_;
    auto& table = program->FileVariables;
    if (!table) table = std::make_unique<VariableTable>(Scopes);
    return *table;
}

QString Kvs::GetVariable(const QString& name, bool* notFound, const QString& index,
                         VariableLookupCache* cache, VariableLookupCache* indexCache) {
    *notFound = true;
    if (name.isEmpty()) return QString();
    QString value;
    const Variable* var = cache ? FindVariable(name, *cache) : FindVariable(name);
    if (var) {
        value = var->Text();
    } else {
        // "AのB": the entry B of the dictionary A, trying each "の" from the last.
        if (!name.contains(u'の')) return QString();
        bool found = false;
        for (qsizetype pos = name.lastIndexOf(u'の'); pos > 0;
             pos = name.lastIndexOf(u'の', pos - 1)) {
            if (const Variable* prefix = FindVariable(name.left(pos))) {
                const QString key = EvaluateValue(name.mid(pos + 1));
                value = prefix->Entry(key).value_or(QString());
                found = true;
                break;
            }
        }
        if (!found) return QString();
    }
    *notFound = false;
    if (index.isEmpty()) return value;

    // One whole-number index into a variable: the item straight from the separator cache.
    // QuickIndex runs no script code, so the variable is still the one just read.
    if (var)
        if (const auto n = QuickIndex(index, indexCache); n && *n >= 1)
            return DecodeItem(RawListItem(value, var->Separators(), *n));
    // Evaluating the index may run code that changes or removes the variable: its caches
    // serve only while nothing changed.
    const quint64 epoch = Scopes.Epoch();
    const quint64 version = var ? var->Version : 0;
    const auto unchanged = [&] {
        return var && Scopes.Epoch() == epoch && var->Version == version;
    };

    const QStringList pieces = IndexPieces(StripEnclosing(index, u'（', u'）'));
    const auto first = pieces.isEmpty() ? std::nullopt : num::ParseNumber(pieces[0]);
    if (!first) {
        const QString key = EvaluateValue(index);
        if (unchanged()) return var->Entry(key).value_or(QString());
        return DictionaryGet(value, key).value_or(QString());
    }
    const auto whole = WholeIndex(*this, *first);
    if (!whole) return QString();
    const qint64 n = *whole;
    if (pieces.size() == 1) {
        if (n == 0) return value;
        if (n < 0) {
            ReportError(msg::kNegativeIndex, kIconInformation);
            return QString();
        }
        if (unchanged()) return DecodeItem(RawListItem(value, var->Separators(), n));
        return ListItem(value, n);
    }
    if (n < 0) {
        ReportError(msg::kNegativeIndex, kIconInformation);
        return QString();
    }
    if (n == 0) return QString();
    const auto col = num::ParseNumber(pieces[1]);
    const auto c = col ? num::ToInt64(*col) : num::MaybeWhole(0);
    // A row past the end gives empty before its column is looked at.
    if ((!c || *c < 0) && TableRow(value, n)) {
        ReportError(c ? msg::kNegativeIndex : UnconvertibleIndex(*col), kIconInformation);
        return QString();
    }
    return c ? TableCell(value, n, *c) : QString();
}

void Kvs::AssignVariable(const QString& name, const QString& text) {
    AssignVariable(name, Value(text));
}

void Kvs::AssignVariable(const QString& name, Value value, TextAnalysis* owned) {
    // The variable assigned: the name, or the name before its index or its "の".
    QString entryBase;
    const QString* target = &name;
    // The value as it is stored: the whole value, unless an item, a cell or an entry of
    // the variable is assigned.
    std::optional<QString> stored;

    // Held: evaluating the index or the key may change the cache.
    const std::shared_ptr<TextAnalysis> held = owned ? nullptr : AnalysisOf(name);
    TextAnalysis* const analysis = owned ? owned : held.get();
    if (!analysis->target) {
        auto t = std::make_shared<IndexedTarget>();
        const qsizetype open = [&] {
            const qsizetype wide = name.indexOf(u'（');
            return wide >= 0 ? wide : name.indexOf(u'(');
        }();
        t->indexed = open >= 0;
        if (t->indexed) {
            t->base = TrimBlanks(name.left(open));
            qsizetype close = name.lastIndexOf(u'）');
            if (close < 0) close = name.lastIndexOf(u')');
            if (close < open) {
                t->missingClose = true;
                close = name.size();
            }
            t->index = name.mid(open + 1, close - open - 1);
        }
        analysis->target = std::move(t);
    }
    IndexedTarget& indexed = *analysis->target;
    if (indexed.indexed) {
        target = &indexed.base;
        if (indexed.missingClose)
            ReportError(msg::kMissingCloseParenthesis, kIconInformation, name);
        const QString& index = indexed.index;
        Variable* var = FindVariable(*target, indexed.lookup);
        // Read only where needed: holding a copy of the text would make an append copy it.
        const auto current = [var] { return var ? var->Text() : QString(); };
        const num::MaybeWhole quick = QuickIndex(index, &indexed.indexLookup);
        // A plain whole-number index needs no pieces.
        const QStringList pieces = quick ? QStringList() : IndexPieces(index);
        const qsizetype pieceCount = quick ? 1 : pieces.size();
        const auto first = quick              ? num::MaybeNumber(double(*quick))
                           : pieces.isEmpty() ? std::nullopt
                                              : num::ParseNumber(pieces[0]);
        if (!first) {
            // The key may run script code: it is evaluated before the dictionary is read.
            const QString key = EvaluateValue(index);
            // The entry is written in place while the name still means the variable read.
            if (var && FindVariable(*target, indexed.lookup) == var) {
                SetDictionaryEntry(*var, key, value.Text());
                return;
            }
            auto dictionary = DictionaryWithEntry(current(), key, value.Text());
            if (!dictionary) return;
            stored = std::move(*dictionary);
        } else {
            const auto whole = quick ? quick : WholeIndex(*this, *first);
            if (!whole) return;
            const qint64 n = *whole;
            if (n < 0) {
                ReportError(msg::kNegativeIndex, kIconInformation);
                return;
            }
            if (!CheckTextLength(n)) return;
            if (pieceCount == 1) {
                if (n != 0) {
                    // A whole number's digits need no escapes: they go in without a text.
                    char16_t digits[20];
                    QString escaped;
                    QStringView item;
                    const num::MaybeNumber held = value.HeldNumber();
                    if (held) {
                        const char16_t* first = num::WriteWholeNumber(qint64(*held), digits + 20);
                        item = QStringView(first, digits + 20);
                    } else {
                        escaped = EscapeListItem(value.Text());
                        item = escaped;
                    }
                    if (!CheckTextLength(n + item.size() + (var ? var->Text().size() : 0))) return;
                    // The next number of an array filled in order with numbers.
                    if (held && var && var->AppendRecordedNumber(n, *held, item)) return;
                    // Appending to the end of a list grows the value in place.
                    if (const qsizetype count = var ? var->ItemCountForAppend() : -1; count >= 0) {
                        if (n > count) {
                            QString& text = var->TextForAppend();
                            const qsizetype from = text.size();
                            const qsizetype commas = AppendListItem(text, count, n, item);
                            var->AppendedItem(from, commas, count, n, held);
                            return;
                        }
                    }
                    stored = SetRawListItem(current(), n, item);
                }
            } else {
                const auto col = num::ParseNumber(pieces[1]);
                const auto column = col ? WholeIndex(*this, *col) : num::MaybeWhole(0);
                if (!column) return;
                const qint64 c = *column;
                if (c < 0) {
                    ReportError(msg::kNegativeIndex, kIconInformation);
                    return;
                }
                if (!CheckTextLength(c)) return;
                if (n != 0 && !CheckTextLength(2 * n + c + value.Text().size() +
                                               (var ? var->Text().size() : 0)))
                    return;
                stored = SetTableCell(current(), n, c, value.Text());
            }
        }
    } else if (name.contains(u'の')) {
        for (qsizetype pos = name.lastIndexOf(u'の'); pos > 0;
             pos = name.lastIndexOf(u'の', pos - 1)) {
            const QString prefix = name.left(pos);
            const QString rest = name.mid(pos + 1);
            Variable* var = FindVariable(prefix);
            if (!var && !rest.startsWith(u'「') && !rest.startsWith(u'［')) continue;
            const QString key = EvaluateValue(rest);
            if (var && FindVariable(prefix) == var) {
                SetDictionaryEntry(*var, key, value.Text());
                return;
            }
            auto dictionary = DictionaryWithEntry(var ? var->Text() : QString(), key, value.Text());
            if (!dictionary) return;
            stored = std::move(*dictionary);
            entryBase = prefix;
            target = &entryBase;
            break;
        }
    }

    Variable* var = indexed.indexed ? FindVariable(*target, indexed.lookup) : FindVariable(*target);
    if (!var) var = &globals_->Create(*target);
    if (stored)
        var->Set(std::move(*stored));
    else
        var->Set(std::move(value));
}

void Kvs::AssignOrAppend(LineRecord& line) {
    // "AはA＆X" with a constant X appends to A in place, so that a text grown piece by piece
    // costs time in proportion to its length. X is analysed once per line.
    if (line.AppendForm < 0) {
        line.AppendForm = 0;
        const QString& object = line.Object;
        const qsizetype amp = object.indexOf(u'＆');
        const QString& target = line.Verb;
        if (amp > 0 && object.indexOf(u'＆', amp + 1) < 0 && IsPlainName(target) &&
            TrimBlanks(QStringView(object).left(amp)) == target) {
            const QString rest = TrimBlanks(object.mid(amp + 1));
            const bool quoted = rest.size() >= 2 && rest.startsWith(u'「') &&
                                rest.endsWith(u'」') && !rest.contains(u'［');
            if (quoted || num::IsNumeric(rest)) {
                line.AppendForm = 1;
                line.AppendText = EvaluateValue(rest);
                line.AppendSeparators = ListSeparators(line.AppendText);
            }
        }
    }
    if (line.AppendForm == 1) {
        if (Variable* var = FindVariable(line.Verb, line.Lookups[0])) {
            if (!CheckTextLength(qint64(var->Text().size()) + line.AppendText.size())) return;
            var->Append(line.AppendText, line.AppendSeparators);
            return;
        }
    }
    TermForm* const form = LineForm(line, line.Object);
    // "AはA＆X＆…" with any X: the parts after A are joined and appended to A in place.
    if (line.AppendForm == 0 && form->kind == TermForm::Concat && IsPlainName(line.Verb) &&
        TrimBlanks(form->parts.front()) == line.Verb)
        line.AppendForm = 4;
    if (line.AppendForm == 4 && AppendInPlace(line, *form)) return;
    // Any target but a plain name is worked out by AssignVariable.
    if (line.AppendForm == 0) line.AppendForm = IsPlainName(line.Verb) ? 2 : 3;
    if (line.AppendForm == 2 || line.AppendForm == 4) {
        AssignToPlainName(line, form);
        return;
    }
    Value value = EvaluateWhole(form);
    AssignVariable(line.Verb, std::move(value), &TargetAnalysis(line));
}

bool Kvs::AppendInPlace(LineRecord& line, const TermForm& form) {
    Variable* var = FindVariable(line.Verb, line.Lookups[0]);
    if (!var) return false;
    // The parts are evaluated in order, as a concatenation evaluates them, while A's value
    // as it was before them is held; a part that changes A makes the value that held one
    // joined with the rest, as the concatenation would. Parts that run no code (literals,
    // variables) cannot change A: the value is taken only before the first part that may.
    QString before;
    bool holding = false;
    const qsizetype length = var->Text().size();
    const quint64 version = var->Version;
    const quint64 trips = stackTrips_;
    // The parts' values, in the list kept from the last append (an append the parts run
    // meanwhile finds it taken and makes its own).
    std::vector<AppendPiece> parts = std::move(appendParts_);
    appendParts_ = {};
    parts.clear();
    // Room for every part at once: no part moves, so the views of their digits hold.
    parts.reserve(size_t(form.parts.size()));
    qsizetype added = 0;
    for (qsizetype i = 1; i < form.parts.size(); ++i) {
        AppendPiece& part = parts.emplace_back();
        TermForm* const partForm = PartForm(form, i);
        if (!holding && partForm->kind != TermForm::Literal &&
            !(partForm->plain && RememberedVariable(partForm->lookup))) {
            QString value = var->Text();
            before.swap(value);
            holding = true;
        }
        if (partForm->kind == TermForm::Literal) {
            part.text = partForm->text;
        } else {
            part.value = EvaluateWhole(partForm);
            part.text = part.value.View(part.digits);
        }
        const qsizetype size = part.text.size();
        if (!CheckTextLength(qint64(length) + added + size)) {
            parts.pop_back();
            break;
        }
        added += size;
    }
    // An evaluation during which the stack ran low gives nothing.
    const bool ranLow = stackTrips_ != trips;
    if (ranLow) {
        before.clear();
        parts.clear();
        added = 0;
    }
    Variable* now = FindVariable(line.Verb, line.Lookups[0]);
    const bool inPlace = now && now == var && var->Version == version && !ranLow;
    if (inPlace) {
        before = QString(); // the value is held by the variable alone: it grows there
    } else if (!holding && !ranLow) {
        // No code ran, so A is as it was (should A be another variable now, it is its value).
        before = now ? now->Text() : QString();
    }
    // The pieces are written after the value's end, the text grown once (geometrically).
    QString& text = inPlace ? var->TextForAppend() : before;
    const qsizetype offset = text.size();
    text.resize(offset + added);
    qsizetype at = offset;
    char16_t* const data = reinterpret_cast<char16_t*>(text.data());
    appendedSeparators_.clear();
    for (const AppendPiece& part : parts) {
        const QStringView piece = part.text;
        // The list separators the value gains, counted from its start (numbers hold none).
        if (inPlace && !part.value.HeldNumber())
            for (qsizetype k = 0; k < piece.size(); ++k)
                if (IsListSeparator(piece[k])) appendedSeparators_.push_back(at + k);
        std::copy(piece.utf16(), piece.utf16() + piece.size(), data + at);
        at += piece.size();
    }
    parts.clear();
    appendParts_ = std::move(parts);
    if (inPlace) {
        var->AppendedInPlace(appendedSeparators_);
        return true;
    }
    if (now)
        now->Set(std::move(before));
    else
        AssignVariable(line.Verb, Value(std::move(before)));
    return true;
}

QStringList Kvs::SplitList(const QString& text, bool evaluate) {
    QStringList items = SplitListRaw(text);
    for (QString& item : items) {
        if (evaluate) item = EvaluateValue(item);
        item = DecodeItem(item);
    }
    return items;
}

QStringList Kvs::SplitCallArguments(const QString& args, bool evaluate) {
    QStringList pieces = SplitCallArgumentsRaw(args);
    if (evaluate)
        for (QString& piece : pieces)
            piece = EvaluateValue(piece);
    return pieces;
}

bool Kvs::CheckDictionaryKey(const QString& key) {
    if (!key.isEmpty()) return true;
    ReportError(msg::kEmptyDictionaryKey, kIconInformation);
    return false;
}

std::optional<QString> Kvs::DictionaryWithEntry(const QString& dictionary, const QString& key,
                                                const QString& value) {
    Variable entry;
    entry.Set(dictionary);
    if (!SetDictionaryEntry(entry, key, value)) return std::nullopt;
    return entry.TakeValue().TakeText();
}

bool Kvs::SetDictionaryEntry(Variable& dictionary, const QString& key, const QString& value) {
    if (!CheckDictionaryKey(key)) return false;
    const DictionaryLine line = dictionary.FindEntry(key);
    if (!CheckTextLength(WrittenDictionaryLength(dictionary.Text(), line, key, value)))
        return false;
    dictionary.WriteEntry(line, key, value);
    return true;
}

const QStringList& Kvs::SplitAgain(LineRecord& line, const QStringList& particles) {
    SplitByParticles(line, particles);
    return line.Arguments;
}

QString Kvs::CallFunction(const QString& name, bool* notFound, const QString& args) {
    return CallFunction(Functions.Find(name), name, notFound, args);
}

QString Kvs::CallFunction(const FunctionTable::Entry* entry, const QString& name, bool* notFound,
                          const QString& args) {
    *notFound = false;
    if (!entry) {
        if (HasResource(res::kAnswerWords, name)) return LookupResource(res::kAnswerWords, name);
        *notFound = true;
        return QString();
    }
    QString ordered = args;
    if (!entry->Joshi.isEmpty())
        ordered = OrderArgumentsByParticles(args, entry->Joshi, entry->Flags).join(u',');
    QString result;
    OverflowRaised = false;
    try {
        if (entry->FuncPnt) entry->FuncPnt(result, ordered, *this, entry->Data);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    }
    if (OverflowRaised) {
        OverflowRaised = false;
        ReportError(msg::kTooManyDigits, kIconWarning);
    }
    return result;
}

} // namespace kvs
