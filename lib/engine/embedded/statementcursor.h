#pragma once

#include "engine/backend.h"
#include "engine/embedded/sqlite.h"

#include <exception>
#include <utility>
#include <vector>

namespace engine::embedded {

// Reads one row ahead: the statement is reset as soon as the last row is known, so a cursor left open on its
// last row (a single-row module table, typically) holds no read snapshot that would keep the WAL from being
// checkpointed or make this connection's next write fail after another connection's commit.
class StatementCursor : public Cursor
{
public:
    StatementCursor(Statement statement, QList<ColumnInfo> columns, bool firstIsRowKey)
        : m_statement(std::move(statement)), m_columns(std::move(columns)), m_offset(firstIsRowKey ? 1 : 0)
    {
        readAhead();
        advance();
    }

    QList<ColumnInfo> columns() const override { return m_columns; }
    bool atEnd() const override { return m_atEnd; }
    void next() override
    {
        if (!m_atEnd)
            advance();
    }
    QVariant value(int column) const override
    {
        const int index = column + m_offset;
        return index >= 0 && index < int(m_row.size()) ? m_row.at(size_t(index)) : QVariant();
    }
    QVariant rowKey() const override { return m_offset && !m_row.empty() ? m_row.front() : QVariant(); }

private:
    void advance()
    {
        m_row.clear();
        if (m_aheadError) {
            // The step after the current row failed: report it now, where the caller asked for that row.
            // Stepping again would start over at the first row, so the cursor ends.
            m_atEnd = true;
            std::rethrow_exception(std::exchange(m_aheadError, nullptr));
        }
        if (!m_haveAhead) {
            m_atEnd = true;
            return;
        }
        m_row = std::move(m_ahead);
        m_ahead.clear();
        m_haveAhead = false;
        readAhead();
    }

    void readAhead()
    {
        if (m_statementDone)
            return;
        try {
            if (m_statement.step()) {
                const int count = m_statement.columnCount();
                m_ahead.reserve(size_t(count));
                for (int i = 0; i < count; ++i)
                    m_ahead.push_back(m_statement.column(i));
                m_haveAhead = true;
                return;
            }
            m_statementDone = true;
            m_statement.reset();
        } catch (...) {
            m_statementDone = true;
            m_aheadError = std::current_exception();
        }
    }

    Statement m_statement;
    QList<ColumnInfo> m_columns;
    int m_offset = 0;
    bool m_atEnd = false;
    bool m_statementDone = false;
    bool m_haveAhead = false;
    std::exception_ptr m_aheadError;
    std::vector<QVariant> m_row;
    std::vector<QVariant> m_ahead;
};

} // namespace engine::embedded
