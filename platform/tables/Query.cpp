/*
 * Runs SQL against the database's query connection and copies every result row into memory. After
 * that, first(), next() and eof() move over the copy and fieldByName() reads through a record
 * buffer. Bound parameters are kept in params_ and bound to each freshly prepared statement.
 * open() clears the previous result first, and active() turns true only once every row has been
 * read.
 */
#include "platform/tables/Query.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/QueryConnection.h"
#include "platform/tables/TableFormat.h"

namespace tidemark::db {

namespace {

// Only called with non-null values. Anything other than an integer or a float counts as text.
FieldKind kindOfValue(const Value& value) {
    if (std::holds_alternative<long long>(value))
        return FieldKind::Integer;
    if (std::holds_alternative<double>(value))
        return FieldKind::Float;
    return FieldKind::Text;
}

} // namespace

Query::Query(Database& database, std::string componentName)
    : database_(&database), componentName_(std::move(componentName)) {}

Query::~Query() = default;

void Query::setSQL(std::string sql) {
    close();
    sql_ = std::move(sql);
}

void Query::bindText(int number, std::string_view value) {
    if (number < 1)
        throw EDatabaseError(componentName_ + ": Parameter " + std::to_string(number) +
                             " not found");
    // Binding number 3 to an empty list grows it to three slots. Slots 1 and 2 keep the variant's
    // default value until they are bound.
    if (params_.size() < static_cast<std::size_t>(number))
        params_.resize(static_cast<std::size_t>(number));
    params_[static_cast<std::size_t>(number - 1)] = std::string(value);
}

void Query::bindInteger(int number, long long value) {
    // Reuses bindText for the range check and the growth, then overwrites the placeholder string.
    bindText(number, "");
    params_[static_cast<std::size_t>(number - 1)] = value;
}

void Query::bindNull(int number) {
    bindText(number, "");
    params_[static_cast<std::size_t>(number - 1)] = std::monostate{};
}

void Query::clearParams() {
    params_.clear();
}

void Query::open() {
    close();
    try {
        // Preparing may first load the tables the SQL names (see QueryConnection::prepare).
        auto statement = database_->queryConnection().prepare(sql_);
        for (std::size_t i = 0; i < params_.size(); ++i)
            statement.bind(static_cast<int>(i + 1), params_[i]);
        const int count = statement.columnCount();
        std::vector<bool> kindKnown(static_cast<std::size_t>(count), false);
        for (int i = 0; i < count; ++i) {
            const auto kind = format::kindFromColumnType(statement.columnDeclType(i));
            columns_.push_back({statement.columnName(i), kind.value_or(FieldKind::Text)});
            kindKnown[static_cast<std::size_t>(i)] = kind.has_value();
        }
        // cells_ is row-major. With 3 columns, row 2 starts at cells_[6].
        while (statement.step()) {
            for (int i = 0; i < count; ++i) {
                cells_.push_back(statement.column(i));
                // A computed column has no declared type: its first value tells.
                auto index = static_cast<std::size_t>(i);
                // Leading NULLs are skipped. A column that is NULL in every row keeps the Text
                // kind given above.
                if (!kindKnown[index] && !std::holds_alternative<std::monostate>(cells_.back())) {
                    columns_[index].kind = kindOfValue(cells_.back());
                    kindKnown[index] = true;
                }
            }
            ++rowCount_;
        }
    } catch (const EDatabaseError& error) {
        close();
        const std::string message = error.what();
        // Messages beginning with "Table '" pass through unchanged. Any other message gets the
        // component name in front, e.g. "Query: no such column: X".
        if (message.starts_with("Table '"))
            throw;
        throw EDatabaseError(componentName_ + ": " + message);
    }
    active_ = true;
    current_.setFields(columns_);
    first();
}

void Query::close() {
    active_ = false;
    columns_.clear();
    cells_.clear();
    rowCount_ = 0;
    position_ = 0;
    current_ = {};
}

void Query::loadRow() {
    // Past the last row the buffer keeps the last row's values. With no rows at all every field
    // reads NULL.
    if (position_ < rowCount_) {
        const auto row = cells_.begin() + static_cast<std::ptrdiff_t>(position_ * columns_.size());
        current_.heldValues().assign(row, row + static_cast<std::ptrdiff_t>(columns_.size()));
    } else if (rowCount_ == 0) {
        current_.heldValues().assign(columns_.size(), std::monostate{});
    }
}

void Query::first() {
    position_ = 0;
    loadRow();
}

void Query::next() {
    // position_ stops at rowCount_, so repeated next() calls at the end leave eof() true.
    if (position_ < rowCount_)
        ++position_;
    loadRow();
}

bool Query::eof() const {
    return position_ >= rowCount_;
}

int Query::recordCount() const {
    return static_cast<int>(rowCount_);
}

Field Query::fieldByName(std::string_view name) {
    const int index = current_.indexOf(name);
    if (index < 0)
        throwFieldNotFound(componentName_, name);
    return Field(current_, index, componentName_, false);
}

} // namespace tidemark::db
