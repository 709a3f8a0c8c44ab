#pragma once
// Copying the employees of FileData into a register (certificates, address book): one transaction,
// bound values, and the employees already in the register left as they are.
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace registers {

// What the importing window is told while the rows go by.
class ImportFeedback {
  public:
    virtual ~ImportFeedback() = default;
    // The employee is in the register already; returning false stops these calls for the rest of the run.
    virtual bool alreadyPresent(const QString& number, const QString& name) = 0;
    // One employee could not be copied; the run goes on with the next.
    virtual void failed(const QString& message) = 0;
    // Called now and then with the rows done so far.
    virtual void progress(int done, int total) {
        (void)done;
        (void)total;
    }
};

struct ImportCount {
    int inserted = 0;
    int present = 0;
    int failed = 0;
};

// A column of the register worked out from the values copied (in the order of `columns`).
struct DerivedColumn {
    QString column;
    std::function<QVariant(const QVariantList& copied)> value;
};

// Copies `columns` (the first one is 员工编号, the second 姓名) of every FileData row whose number is not
// yet in `table`, in the order FileData returns them, with the `derived` columns worked out from
// them. A number twice in FileData goes in once.
ImportCount importFromFileData(db::Database& db, const QString& table, const QStringList& columns,
                               ImportFeedback& feedback, const QList<DerivedColumn>& derived = {});

// The per-employee message for a number already present; `where` names the register.
QString alreadyPresentText(const QString& where, const QString& number, const QString& name);
// The closing message of a run.
QString importSummary(const ImportCount& count);

} // namespace registers
