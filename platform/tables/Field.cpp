/*
 * Converts stored values to and from the forms callers ask for, and keeps one record's values,
 * each taken from a source only when first read. readFrom() starts a new turn, which makes every
 * earlier fetch stale at once. Field goes through the buffer on each call, so it sees whatever
 * record is current, and writes only into held values. Names match without regard to case, and a
 * guess based on the last order of requests is tried before the hash.
 */
#include "platform/tables/Field.h"

#include "platform/AsciiText.h"
#include "platform/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tidemark::db {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    return a == b || ascii::sameIgnoringCase(a, b);
}

int textToInteger(const std::string& text) {
    int result = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes '-' but not '+', so one leading '+' is stepped over; a lone "+" then leaves
    // no digits and fails.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, result);
    // A value out of the int range, trailing characters such as "12 " or "1.5", and an empty text
    // all raise.
    if (error != std::errc() || stop != end || begin == end)
        throw EConvertError::invalidInteger(text);
    return result;
}

bool textToBoolean(const std::string& text) {
    if (sameName(text, "True"))
        return true;
    // An empty text counts as false; "TRUE" or "false" also match, since the comparison ignores
    // case.
    if (sameName(text, "False") || text.empty())
        return false;
    throw EConvertError("'" + text + "' is not a valid boolean value");
}

// As printf's "%.15g" in the C locale, whatever locale the process has.
std::string realToText(double value) {
    char text[32];
    // to_chars ignores the locale, so 0.1 gives "0.1" with a point, and 1e20 gives "1e+20".
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, end.ptr);
}

// A real beyond the 32-bit range (a computed column, a file from elsewhere) has no integer value;
// converting it regardless would be undefined.
int realToInteger(double value) {
    const double whole = std::trunc(value);
    // The range test is negated so that NaN, which fails every comparison, raises too; trunc lets
    // 2147483647.9 pass as 2147483647.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throw EConvertError::invalidInteger(realToText(value));
    return static_cast<int>(whole);
}

} // namespace

std::size_t FieldNameHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ULL;
    // Each byte is lower-cased before it is mixed in, so names differing only in ASCII case hash
    // alike.
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(ascii::lowerCased(c))) * 1099511628211ULL;
    return hash;
}

bool FieldNameEqual::operator()(std::string_view a, std::string_view b) const {
    return sameName(a, b);
}

void RecordBuffer::setFields(std::vector<FieldDef> fields) {
    fields_ = std::move(fields);
    byName_.clear();
    lastFound_ = 0;
    // Every guess starts at field 0, and lastFound_ is reset so it never indexes past a shorter
    // field list.
    nextAsked_.assign(fields_.size(), 0);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        byName_.emplace(fields_[i].name, static_cast<int>(i));
    clear();
}

int RecordBuffer::indexOf(std::string_view name) const {
    if (fields_.empty())
        return -1;
    // Every guess is an index the hash gave (or 0), so it is the first of its name as well.
    const std::size_t guess = nextAsked_[lastFound_];
    // For a record copy asking for fields 0, 1, 2 in turn, one pass sets nextAsked_[0] to 1 and
    // nextAsked_[1] to 2, so every later pass hits on the guess and skips the hash.
    if (sameName(fields_[guess].name, name)) {
        lastFound_ = guess;
        return static_cast<int>(guess);
    }
    const auto found = byName_.find(name);
    if (found == byName_.end())
        return -1;
    nextAsked_[lastFound_] = static_cast<std::size_t>(found->second);
    lastFound_ = static_cast<std::size_t>(found->second);
    return found->second;
}

const Value& RecordBuffer::value(std::size_t index) {
    // A value counts as fetched only when its mark equals the current turn; otherwise it is read
    // now and kept until the next readFrom().
    if (source_ != nullptr && fetchedOn_[index] != turn_) {
        values_[index] = source_->read(index);
        fetchedOn_[index] = turn_;
    }
    return values_[index];
}

Value RecordBuffer::copyOf(std::size_t index) {
    if (source_ != nullptr && fetchedOn_[index] != turn_)
        return source_->read(index);
    return values_[index];
}

void RecordBuffer::clear() {
    source_ = nullptr;
    values_.assign(fields_.size(), std::monostate{});
}

void RecordBuffer::readFrom(ValueSource& source) {
    source_ = &source;
    values_.resize(fields_.size());
    fetchedOn_.resize(fields_.size(), 0);
    // Should turn_ wrap to 0, old marks could match a later turn, so all of them are wiped to 0
    // and counting restarts at 1, which no mark then holds.
    if (++turn_ == 0) {
        fetchedOn_.assign(fields_.size(), 0);
        turn_ = 1;
    }
}

void RecordBuffer::holdAll() {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        value(i);
    source_ = nullptr;
}

void throwFieldNotFound(const std::string& ownerName, std::string_view fieldName) {
    throw EDatabaseError(ownerName + ": Field '" + std::string(fieldName) + "' not found");
}

Field::Field(RecordBuffer& buffer, int index, const std::string& ownerName, bool writable)
    : buffer_(&buffer), index_(index), ownerName_(&ownerName), writable_(writable) {}

const std::string& Field::fieldName() const {
    return buffer_->fields()[static_cast<std::size_t>(index_)].name;
}

FieldKind Field::kind() const {
    return buffer_->fields()[static_cast<std::size_t>(index_)].kind;
}

const Value& Field::value() const {
    return buffer_->value(static_cast<std::size_t>(index_));
}

bool Field::isNull() const {
    return std::holds_alternative<std::monostate>(value());
}

std::string Field::asString() const {
    // A copy the caller keeps anyway: a text fresh from the source is handed over, not copied.
    Value v = buffer_->copyOf(static_cast<std::size_t>(index_));
    if (auto* text = std::get_if<std::string>(&v))
        return std::move(*text);
    if (const auto* integer = std::get_if<long long>(&v)) {
        // Booleans are stored as integers, so the field's kind picks "True" or "False"; any
        // nonzero value counts as true.
        if (kind() == FieldKind::Boolean)
            return *integer != 0 ? "True" : "False";
        return std::to_string(*integer);
    }
    if (const auto* real = std::get_if<double>(&v))
        return realToText(*real);
    return {};
}

int Field::asInteger() const {
    const Value& v = value();
    if (const auto* integer = std::get_if<long long>(&v))
        return static_cast<int>(*integer);
    if (const auto* real = std::get_if<double>(&v))
        return realToInteger(*real);
    if (const auto* text = std::get_if<std::string>(&v))
        return textToInteger(*text);
    return 0;
}

bool Field::asBoolean() const {
    const Value& v = value();
    if (const auto* integer = std::get_if<long long>(&v))
        return *integer != 0;
    if (const auto* real = std::get_if<double>(&v))
        return *real != 0;
    if (const auto* text = std::get_if<std::string>(&v))
        return textToBoolean(*text);
    return false;
}

DateTime Field::asDateTime() const {
    const Value& v = value();
    if (std::holds_alternative<std::monostate>(v))
        return DateTime{};
    // The value is parsed from its text, so an integer or real value becomes its digits, fails to
    // parse and raises EConvertError.
    const std::string text = asString();
    const auto parsed = parseDateTime(text);
    if (!parsed)
        throw EConvertError("'" + text + "' is not a valid date and time");
    return *parsed;
}

void Field::set(Value newValue) {
    if (!writable_)
        throw EDatabaseError(*ownerName_ + ": Dataset not in edit or insert mode");
    // Writes go to heldValues(), not through value(), so nothing is fetched from a source only to
    // be overwritten.
    buffer_->heldValues()[static_cast<std::size_t>(index_)] = std::move(newValue);
}

void Field::setAsString(std::string_view text) {
    // The stored variant follows the field's kind. A date-time text is stored in its full form, so
    // one without seconds gains ":00.000".
    switch (kind()) {
    case FieldKind::Integer:
        set(static_cast<long long>(textToInteger(std::string(text))));
        break;
    case FieldKind::Boolean:
        set(static_cast<long long>(textToBoolean(std::string(text))));
        break;
    case FieldKind::DateTime: {
        const auto parsed = parseDateTime(std::string(text));
        if (!parsed)
            throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
        set(formatDateTime(*parsed));
        break;
    }
    default:
        set(std::string(text));
    }
}

void Field::setAsInteger(int integer) {
    if (kind() == FieldKind::Text || kind() == FieldKind::Memo)
        set(std::to_string(integer));
    else
        set(static_cast<long long>(integer));
}

void Field::setAsBoolean(bool flag) {
    if (kind() == FieldKind::Text || kind() == FieldKind::Memo)
        set(std::string(flag ? "True" : "False"));
    else
        set(static_cast<long long>(flag ? 1 : 0));
}

void Field::setAsDateTime(DateTime dateTime) {
    set(formatDateTime(dateTime));
}

void Field::clear() {
    set(std::monostate{});
}

} // namespace tidemark::db
