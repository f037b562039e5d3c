#pragma once
// The rows of the beta-family reference table reference/beta.txt, made by
// make_reference_beta.py, shared by the beta and incomplete-beta tests.

#include "reference_table.h"

#include <string>
#include <vector>

inline const std::vector<ReferenceRow>& beta_table()
{
    static const std::vector<ReferenceRow> rows = load_reference("beta.txt");
    return rows;
}

// Every row of `name`; none at all fails the caller, so that a misspelt
// name cannot pass by testing nothing.
inline std::vector<ReferenceRow> beta_rows(const std::string& name)
{
    std::vector<ReferenceRow> rows = rows_named(beta_table(), name);
    EXPECT_FALSE(rows.empty()) << "no rows named " << name;
    return rows;
}
