/*
 * Copies rows of FileData into a register table, skipping rows whose first column, the number, is
 * already stored there. Column names pass checkedColumn before they enter the SQL, and derived
 * columns get values computed from the copied row. All inserts run in one transaction committed at
 * the end, while the feedback hears of duplicates, failed rows and progress, and the counts come
 * back as an ImportCount.
 */
#include "registers/fileimport.h"

namespace registers {

ImportCount importFromFileData(db::Database& db, const QString& table, const QStringList& columns,
                               ImportFeedback& feedback, const QList<DerivedColumn>& derived) {
    // Placeholders are numbered in column order and the derived columns continue the numbering,
    // e.g. 4 columns and 1 derived column give ?1 to ?5.
    QStringList quoted, marks;
    for (int i = 0; i < columns.size(); ++i) {
        quoted << db.checkedColumn(table, columns[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    QStringList targetColumns = quoted;
    for (int i = 0; i < derived.size(); ++i) {
        targetColumns << db.checkedColumn(table, derived[i].column);
        marks << QStringLiteral("?%1").arg(columns.size() + i + 1);
    }
    const QString target = db::Database::quoteIdentifier(db.canonicalTableName(table));
    // The first column is the one checked for duplicates.
    const QString numberColumn = db.checkedColumn(table, columns.value(0));
    const int total = db.scalar(QStringLiteral("select count(*) from FileData")).toInt();

    ImportCount count;
    // Once alreadyPresent returns false no more duplicates are reported, though they are still
    // counted.
    bool tellPresent = true;
    db::Transaction transaction(db);
    auto source =
        db.connection().prepare(QStringLiteral("select %1 from FileData").arg(quoted.join(QLatin1Char(','))));
    auto check = db.connection().prepare(
        QStringLiteral("select 1 from %1 where %2 = ?1 limit 1").arg(target, numberColumn));
    auto insert = db.connection().prepare(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(target, targetColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    int done = 0;
    // The values go from the row read to the statements as stored: read into QVariants and bound
    // back, they cost more than the engine's own work for the row.
    while (source->step()) {
        try {
            check->reset();
            check->bindFrom(1, *source, 0);
            const bool present = check->step();
            check->reset();
            if (present) {
                ++count.present;
                if (tellPresent)
                    tellPresent =
                        feedback.alreadyPresent(source->value(0).toString(), source->value(1).toString());
            } else {
                insert->reset();
                for (int i = 0; i < columns.size(); ++i)
                    insert->bindFrom(i + 1, *source, i);
                if (!derived.isEmpty()) {
                    // The row is read into QVariants only when a derived column needs it.
                    QVariantList copied;
                    for (int i = 0; i < columns.size(); ++i)
                        copied << source->value(i);
                    for (int i = 0; i < derived.size(); ++i)
                        insert->bind(columns.size() + i + 1, derived[i].value(copied));
                }
                insert->step();
                insert->reset();
                ++count.inserted;
            }
        } catch (const std::exception& e) {
            // A failed statement changes nothing of its own; the rows before it stay in the transaction.
            ++count.failed;
            check->reset();
            insert->reset();
            feedback.failed(QString::fromUtf8(e.what()));
        }
        // Progress every 1000 rows, e.g. at 1000 and 2000 of 2500, and once more after the loop
        // with the final count.
        if (++done % 1000 == 0) feedback.progress(done, total);
    }
    source.reset();
    check.reset();
    insert.reset();
    transaction.commit();
    feedback.progress(done, total);
    return count;
}

QString alreadyPresentText(const QString& where, const QString& number, const QString& name) {
    return QStringLiteral("这条记录已经存在于%1了；\n当前是Filedata记录的：%2-%3\n不插入")
        .arg(where, number, name);
}

QString importSummary(const ImportCount& count) {
    QString text = QStringLiteral("导入完成：新插入 %1 条记录，%2 条已存在未插入")
                       .arg(count.inserted)
                       .arg(count.present);
    // The failure part appears only when a row failed, e.g. counts 5, 2 and 0 give "导入完成：新插入 5
    // 条记录，2 条已存在未插入。".
    if (count.failed > 0) text += QStringLiteral("，%1 条出错").arg(count.failed);
    return text + QStringLiteral("。");
}

} // namespace registers
