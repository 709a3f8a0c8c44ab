/*
 * Exports whatever dataset a grid shows to an .xlsx file and hands that file to a replaceable
 * opener. GridToExcel gathers the visible columns in screen order and detaches the dataset's
 * controls through DetachedWalk. It writes the file through writeGridWorkbook, with rowAt
 * supplying stored values and onBlock feeding the caller's callback and the progress dialog.
 * Afterwards it keeps the temporary folder and calls the opener. The opener and the last file name
 * live in function-local statics shared by the exported functions.
 */
#include "exchange/gridtoexcel.h"

#include "exchange/gridsheet.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QUrl>
#include <stdexcept>

namespace exchange {
namespace {

bool openWithDesktop(const QString& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

WorkbookOpener& opener() {
    static WorkbookOpener current = openWithDesktop;
    return current;
}

QString& lastWorkbook() {
    static QString name;
    return name;
}

// The grid's font height as fonts give it for a character height: negative pixels.
int fontHeight(const QWidget* grid) {
    const QFont f = grid->font();
    // Example: a 9-point font at 96 dpi gives −qRound(9 × 96 ÷ 72) = −12.
    if (f.pixelSize() > 0) return -f.pixelSize();
    return -qRound(f.pointSizeF() * grid->logicalDpiY() / 72.0);
}

// "到期提醒.xlsx" for the reminders' grid: named after the window the grid stands in (the child window,
// not the frame around it).
QString workbookName(const QWidget* grid) {
    QString title;
    // The first non-empty title going up the parents wins, so the grid's own window names the file
    // before any frame around it.
    for (const QWidget* w = grid; w && title.isEmpty(); w = w->parentWidget())
        title = w->windowTitle();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : title)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    title = title.trimmed();
    if (title.isEmpty()) title = QStringLiteral("导出");
    return title + QStringLiteral(".xlsx");
}

// Bound controls hear once, at the end; the cursor ends on the record it stood on. A record being
// edited stays in its edit: the workbook gets what is stored.
class DetachedWalk {
  public:
    explicit DetachedWalk(db::Dataset& ds) : ds_(ds) {
        mark_ = ds_.bookmark();
        ds_.disableControls();
    }
    ~DetachedWalk() {
        try {
            // Exceptions are swallowed so that enableControls always runs. The cursor stays put
            // while a record is being edited, when it already stands on its row, or when the
            // bookmark holds no row.
            if (mark_.row >= 0 && ds_.isActive() && !ds_.isEditing() && ds_.currentRow() != mark_.row)
                ds_.gotoBookmark(mark_);
        } catch (...) {
        }
        ds_.enableControls();
    }

  private:
    db::Dataset& ds_;
    db::Dataset::Bookmark mark_;
};

} // namespace

WorkbookOpener setWorkbookOpener(WorkbookOpener next) {
    WorkbookOpener previous = opener();
    // An empty function would leave nothing to call, so it is replaced by the desktop opener.
    opener() = next ? std::move(next) : WorkbookOpener(openWithDesktop);
    return previous;
}

QString lastGridWorkbook() {
    return lastWorkbook();
}

int GridToExcel(dbui::DBGrid* grid, const GridProgress& progress) {
    db::DataSource* source = grid ? grid->dataSource() : nullptr;
    db::Dataset* ds = source ? source->dataset() : nullptr;
    // This is checked before any folder or file is made, so a closed dataset leaves nothing
    // behind.
    if (!ds || !ds->isActive()) throw std::runtime_error("没有可以导出的数据：表格的数据集没有打开");

    // The visible columns in the order the grid shows them.
    dbui::DatasetModel* model = grid->datasetModel();
    QHeaderView* header = grid->horizontalHeader();
    QVector<GridSheetColumn> columns;
    QVector<int> fields;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Walking visual positions keeps the order the user dragged the columns into. A column
        // with no dataset field gets index -1, and its cells stay empty.
        if (logical < 0 || grid->isColumnHidden(logical)) continue;
        db::Field* f = ds->findField(model->fieldOfColumn(logical));
        GridSheetColumn c;
        c.title = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        c.pixelWidth = grid->columnWidth(logical);
        c.text = f && f->kind() == db::FieldKind::Text;
        columns << c;
        fields << (f ? f->index() : -1);
    }

    // It is constructed before the folder and the dialog, so it is destroyed after them: the
    // cursor goes back only once both are gone.
    DetachedWalk walk(*ds);
    const int records = ds->recordCount();

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/hr-excel-XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error(
            QStringLiteral("无法建立临时文件夹：%1").arg(folder.errorString()).toStdString());
    const QString fileName = folder.filePath(workbookName(grid));

    QPointer<QProgressDialog> dialog;
    // With 1,000 records or fewer the only progress report comes at the very end, so no dialog is
    // shown.
    if (records > kGridBlockRows) {
        dialog = new QProgressDialog(QStringLiteral("正在导出Excel文件……"), QStringLiteral("取消"), 0,
                                     records, grid->window());
        dialog->setObjectName(QStringLiteral("GridToExcelProgress"));
        dialog->setWindowTitle(QStringLiteral("导出Excel"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
    }
    // Deletes the dialog on every way out, throws included; the QPointer is null if the parent
    // window already deleted it.
    struct CloseDialog {
        QPointer<QProgressDialog>& d;
        ~CloseDialog() { delete d; }
    } closeDialog{dialog};

    auto rowAt = [&](int record) {
        // Loads rows up to `record` into the dataset before their stored values are read.
        ds->fetchUntil(record);
        QVector<QVariant> out(fields.size());
        for (int k = 0; k < fields.size(); ++k) {
            const int f = fields[k];
            if (f < 0) continue;
            const db::FieldKind kind = ds->field(f).kind();
            // Only the shown fields are unpacked: the employee query holds every column of FileData.
            const QVariant v = ds->storedValue(record, f);
            // Images and nulls stay invalid QVariants, which writeGridWorkbook leaves as empty
            // cells. Byte arrays are read as UTF-8 text.
            if (kind == db::FieldKind::Image || v.isNull()) continue;
            if (kind == db::FieldKind::Integer || kind == db::FieldKind::Float)
                out[k] = v;
            else
                out[k] =
                    v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        }
        return out;
    };
    auto onBlock = [&](int exported) {
        const QString text = QStringLiteral("(已导出%1条)").arg(exported);
        if (progress) progress(text);
        if (dialog) {
            dialog->setLabelText(text);
            dialog->setValue(exported); // lets the window system work (the dialog is modal)
            if (dialog->wasCanceled()) return false;
        }
        return true;
    };
    // On cancel the folder still auto-removes itself with the partial file, and nothing is opened.
    if (!writeGridWorkbook(fileName, columns, fontHeight(grid), records, rowAt, onBlock)) return 0;

    folder.setAutoRemove(false); // the spreadsheet program reads it after we return
    lastWorkbook() = fileName;
    // The record count comes back even when no program took the file, because the file stays where
    // the message says.
    if (!opener()(fileName))
        Dialogs::message(grid->window(), QStringLiteral("提示"),
                         QStringLiteral("已导出%1条记录，但没有找到可以打开Excel文件的程序。\n文件保存在：%2")
                             .arg(records)
                             .arg(QDir::toNativeSeparators(fileName)),
                         Dialogs::Icon::Information);
    return records;
}

} // namespace exchange
