/*
 * Builds the universal query window shared by all eight families: up to three condition rows
 * (field, match, value) joined by two relations, a column of action buttons, and a grid bound to a
 * live query. The match and relation boxes write the operator they show into hidden line edits.
 * startQuery reads those edits, falling back to a box's own text, into a QueryInput that the
 * queries code turns into a statement. Picking another scope opens that family's window rather
 * than changing this one. Closing posts grid edits first and stays open if posting fails, and
 * Enter moves focus along enterOrder_ instead of submitting.
 */
#include "queries/queryform.h"
#include "data/datamodules.h"
#include "exchange/xlsexport.h"
#include "platform/report/printgrid.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using queries::Family;

namespace {
// Every box starts with no selection (index -1). NoInsert keeps typed text out of the list, even
// on the editable boxes.
QComboBox* makeBox(QWidget* parent, const char* name, bool editable, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// Each hidden edit holds the operator that a visible box stands for. It sits on the window rather
// than the panel and is never placed in a layout.
QLineEdit* makeHidden(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->hide();
    return e;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}
} // namespace

// The query and its data source are both children of the window. The family's FamilyMember
// supplies the object name, title, scope index, field lists and grid name.
TQueryForm::TQueryForm(Family family, QWidget* owner)
    : MdiChildForm(owner), family_(family), query_(new db::Query(&data::database(), this)),
      source_(new db::DataSource(query_, this)) {
    const queries::FamilyMember& m = queries::familyMember(family);
    setObjectName(m.formName);
    setWindowTitle(m.caption);
    query_->setObjectName(QStringLiteral("Query1"));
    query_->setRequestLive(true);
    // What is typed into the employee result grid may change a birthday or a contract's end.
    if (family == Family::Basic)
        query_->afterPost = [](db::Dataset&) {
            // DM is tested first, so a post made while no data module exists does nothing more.
            if (DM) DM->noteEmployeesChanged();
        };

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Puts a right-aligned caption at (row, col) and its buddy at col + 1, so each call fills two
    // grid columns.
    auto label = [&](const QString& text, QWidget* buddy, int row, int col, const QString& spoken) {
        auto* l = new QLabel(text, panel);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, col);
        grid->addWidget(buddy, row, col + 1);
        // Three rows share their labels' texts; the row's number tells them apart when spoken.
        buddy->setAccessibleName(spoken);
    };

    ComboBox1 = makeBox(panel, "ComboBox1", true, queries::scopeItems());
    // m.scope is this family's position in the scope list, the same position switchScope compares
    // against, so the box opens showing its own table.
    ComboBox1->setCurrentIndex(m.scope);
    label(QStringLiteral("档案范围"), ComboBox1, 0, 0, QStringLiteral("档案范围"));

    // Parallel arrays let one loop fill the three condition rows, where index i picks both the
    // member to set and its object name.
    QComboBox** fields[] = {&FindCB1, &FindCB2, &FindCB3};
    QComboBox** matches[] = {&MatchCB1, &MatchCB2, &MatchCB3};
    QLineEdit** values[] = {&FindEd1, &FindEd2, &FindEd3};
    QLineEdit** ops[] = {&MatchEd1, &MatchEd2, &MatchEd3};
    const char* fieldNames[] = {"FindCB1", "FindCB2", "FindCB3"};
    const char* matchNames[] = {"MatchCB1", "MatchCB2", "MatchCB3"};
    const char* valueNames[] = {"FindEd1", "FindEd2", "FindEd3"};
    const char* opNames[] = {"MatchEd1", "MatchEd2", "MatchEd3"};
    // The first row offers m.fields1 and the other two rows offer m.fields23.
    for (int i = 0; i < 3; ++i) {
        // Condition rows sit at grid rows 1, 3 and 5, and the relation boxes take rows 2 and 4
        // between them. For example, i = 1 gives row 3, just below 联接关系1 at row 2.
        const int row = 1 + 2 * i;
        const QString n = QString::number(i + 1);
        *fields[i] = makeBox(panel, fieldNames[i], true, i == 0 ? m.fields1 : m.fields23);
        *matches[i] = makeBox(panel, matchNames[i], true, queries::matchItems());
        *values[i] = new QLineEdit(panel);
        (*values[i])->setObjectName(QLatin1String(valueNames[i]));
        *ops[i] = makeHidden(this, opNames[i]);
        // Within a row, the field takes columns 0/1, the match 2/3 and the value 4/5.
        label(QStringLiteral("查询范围"), *fields[i], row, 0, QStringLiteral("查询范围") + n);
        label(QStringLiteral("匹配条件"), *matches[i], row, 2, QStringLiteral("匹配条件") + n);
        label(QStringLiteral("查询条件"), *values[i], row, 4, QStringLiteral("查询条件") + n);
    }
    // The relation boxes are not editable, so they change only by index, which takeRelation maps
    // to an operator.
    RelationCB1 = makeBox(panel, "RelationCB1", false, queries::relationItems());
    RelationCB2 = makeBox(panel, "RelationCB2", false, queries::relationItems());
    RelationEd1 = makeHidden(this, "RelationEd1");
    RelationED2 = makeHidden(this, "RelationED2");
    label(QStringLiteral("联接关系"), RelationCB1, 2, 0, QStringLiteral("联接关系1"));
    label(QStringLiteral("联接关系"), RelationCB2, 4, 0, QStringLiteral("联接关系2"));
    for (QComboBox* b : {FindCB1, FindCB2, FindCB3})
        b->setMinimumWidth(110);
    for (QLineEdit* e : {FindEd1, FindEd2, FindEd3})
        e->setMinimumWidth(150);

    BitBtn1 = makeButton(panel, "BitBtn1", QStringLiteral("开始查询"));
    BitBtn2 = makeButton(panel, "BitBtn2", QStringLiteral("清除条件"));
    BitBtn3 = makeButton(panel, "BitBtn3", QStringLiteral("打印结果"));
    BitBtn5 = makeButton(panel, "BitBtn5", QStringLiteral("导出"), QStringLiteral("导出Excel文件"));
    BitBtn4 = makeButton(panel, "BitBtn4", QStringLiteral("退出"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The button column spans rows 0 to 5 in column 6, beside every condition row.
    grid->addLayout(buttons, 0, 6, 6, 1);
    grid->setColumnMinimumWidth(6, 90);

    StaticText1 = new QLabel(QStringLiteral("查询结果："), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));

    Grid = new dbui::DBGrid(this);
    Grid->setObjectName(m.grid);
    Grid->setAccessibleName(QStringLiteral("查询结果"));
    Grid->setDataSource(source_);
    frPrintGrid1 = new report::PrintGrid(this);
    frPrintGrid1->setObjectName(QStringLiteral("frPrintGrid1"));
    frPrintGrid1->setGrid(Grid);
    // Reading rows for printing is bracketed by disableControls and enableControls on the same
    // query the grid shows.
    frPrintGrid1->beforeRead = [this] { query().disableControls(); };
    frPrintGrid1->afterRead = [this] { query().enableControls(); };

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addWidget(StaticText1);
    outer->addWidget(Grid, 1);

    using BoxAndOperator = std::pair<QComboBox*, QLineEdit*>;
    // Each lambda captures its own box and edit pair by value. editTextChanged fires on typing as
    // well as on picking, which keeps the hidden operator in step with the screen.
    for (const BoxAndOperator& m : {BoxAndOperator{MatchCB1, MatchEd1}, BoxAndOperator{MatchCB2, MatchEd2},
                                    BoxAndOperator{MatchCB3, MatchEd3}})
        connect(m.first, &QComboBox::editTextChanged, this, [this, m] { takeMatch(m.first, m.second); });
    // Relations follow currentIndexChanged, since these boxes change only by index.
    for (const BoxAndOperator& r :
         {BoxAndOperator{RelationCB1, RelationEd1}, BoxAndOperator{RelationCB2, RelationED2}})
        connect(r.first, &QComboBox::currentIndexChanged, this,
                [this, r] { takeRelation(r.first, r.second); });
    ui::connectGuarded(BitBtn1, this, &TQueryForm::startQuery);
    ui::connectGuarded(BitBtn2, this, &TQueryForm::clearConditions);
    ui::connectGuarded(BitBtn3, this, &TQueryForm::printResult);
    ui::connectGuarded(BitBtn5, this, &TQueryForm::exportResult);
    ui::connectGuarded(BitBtn4, this, &TQueryForm::leave);
    // activated fires only on user picks, not on the setCurrentIndex call inside switchScope, so
    // restoring the box does not re-enter switchScope.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int position) { ui::guarded([this, position] { switchScope(position); }); });

    // enterOrder_ is the focus path Enter follows. The filter also goes on each editable box's
    // inner line edit, because key presses reach that child rather than the box.
    enterOrder_ = {FindCB1, MatchCB1,    FindEd1, RelationCB1, FindCB2, MatchCB2,
                   FindEd2, RelationCB2, FindCB3, MatchCB3,    FindEd3, BitBtn1};
    for (QWidget* w : enterOrder_) {
        w->installEventFilter(this);
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
    // The window has one fixed size; showEvent places it on its first show.
    setFixedSize(820, 560);
}

// The operator follows what the box shows, whether it was picked from the list, with the arrow keys or
// typed: the statement always runs the operator on screen.
void TQueryForm::takeMatch(QComboBox* box, QLineEdit* op) {
    // When matchOperatorForText gives an empty string, startQuery falls back to the box's own
    // text.
    op->setText(queries::matchOperatorForText(box->currentText()));
}

void TQueryForm::takeRelation(QComboBox* box, QLineEdit* op) {
    // An empty result from relationOperator keeps the previous operator, so clearConditions clears
    // the hidden relation edits itself.
    const QString r = queries::relationOperator(box->currentIndex());
    if (!r.isEmpty()) op->setText(r);
}

void TQueryForm::startQuery() {
    queries::QueryInput in;
    // A box that shows no operator is passed on as it reads, to be refused in its own words.
    auto op = [](QComboBox* box, QLineEdit* hidden) {
        return hidden->text().isEmpty() ? box->currentText() : hidden->text();
    };
    in.c1 = {FindCB1->currentText(), op(MatchCB1, MatchEd1), FindEd1->text()};
    in.c2 = {FindCB2->currentText(), op(MatchCB2, MatchEd2), FindEd2->text()};
    in.c3 = {FindCB3->currentText(), op(MatchCB3, MatchEd3), FindEd3->text()};
    in.relation1 = RelationEd1->text();
    in.relation2 = RelationED2->text();
    // Tells the statement builder whether the second relation box shows anything, apart from its
    // operator.
    in.relation2Shown = !RelationCB2->currentText().isEmpty();
    db::Query& q = query();
    int rows = 0;
    // An empty query keeps the previous result; the query is neither rerun nor reset.
    if (queries::isEmptyQuery(in)) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请输入查询范围及查询条件!"),
                         Dialogs::Icon::Error);
        // Before any query has run there are no rows to count, and the line stays as it is.
        if (!q.isActive()) return;
        // rows then counts the previous result, which is still held in the query.
        rows = q.recordCount();
    } else {
        // The statement is built for this window's family, so the same conditions give a statement
        // for this table only.
        queries::runQuery(q, queries::queryStatement(data::database(), family_, in));
        rows = queries::matchingRows(q);
    }
    // The result line is rewritten in both branches; after an empty attempt it restates the last
    // result's count.
    StaticText1->setText(queries::resultLine(family_, rows));
}

void TQueryForm::clearConditions() {
    // The scope box is editable, so its text can be emptied by hand; then nothing is cleared.
    if (ComboBox1->currentText().isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请选择档案范围!"),
                         Dialogs::Icon::Information);
        return;
    }
    // Each editable box needs both calls: index -1 drops the selection and clearEditText empties
    // what was typed.
    for (QComboBox* b : {FindCB1, FindCB2, FindCB3})
        b->setCurrentIndex(-1), b->clearEditText();
    for (QLineEdit* e : {MatchEd1, MatchEd2, MatchEd3})
        e->clear();
    // Emptying MatchCB text fires editTextChanged, so takeMatch rewrites the just-cleared MatchEd
    // edits with whatever matchOperatorForText gives for empty text.
    for (QComboBox* b : {MatchCB1, MatchCB2, MatchCB3})
        b->setCurrentIndex(-1), b->clearEditText();
    for (QLineEdit* e : {FindEd1, FindEd2, FindEd3})
        e->clear();
    RelationEd1->clear();
    RelationED2->clear();
    // Setting index -1 fires takeRelation, which leaves the just-cleared edits alone when no
    // operator comes back.
    RelationCB1->setCurrentIndex(-1);
    RelationCB2->setCurrentIndex(-1);
}

void TQueryForm::printResult() {
    // A query that never ran has no rows to preview.
    if (!query().isActive()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("没有查询结果可以打印，请先开始查询。"),
                         Dialogs::Icon::Information);
        return;
    }
    frPrintGrid1->preview(this);
}

void TQueryForm::exportResult() {
    if (!query().isActive()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("没有查询结果可以导出，请先开始查询。"),
                         Dialogs::Icon::Information);
        return;
    }
    // The export reads the same query the grid shows.
    exchange::saveDataSetAsExcel(this, query());
}

void TQueryForm::leave() {
    // Goes through close(), so closeEvent can still refuse.
    close();
}

void TQueryForm::switchScope(int position) {
    // Picking another table puts this box back on its own scope and opens the picked table's
    // window; this window's conditions and result stay as they were. Position -1 or this window's
    // own position does nothing.
    const int own = queries::familyMember(family_).scope;
    if (position < 0 || position == own) return;
    ComboBox1->setCurrentIndex(own);
    queries::showQueryForm(queries::familyAt(position), this);
}

void TQueryForm::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    // Placement happens only on the first show, so later shows keep the window where it is.
    if (firstShow()) PlaceFixedChildForm(this);
}

// What was typed into the result grid is written before the window and its query go; a row the table
// refuses keeps the window open with the message.
void TQueryForm::closeEvent(QCloseEvent* e) {
    // checkBrowseMode runs only on an active query. A failure reported through guarded ignores the
    // event, so the window and its unwritten row stay.
    if (query_->isActive() && !ui::guarded([this] { query_->checkBrowseMode(); })) {
        e->ignore();
        return;
    }
    MdiChildForm::closeEvent(e);
}

// Enter walks the condition rows and ends on "开始查询"; it never runs the query itself.
bool TQueryForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QWidget* w = qobject_cast<QWidget*>(o);
            // A key press on an editable box's inner line edit comes from that child, so its
            // parent box is looked up instead; a widget that is itself listed is kept as it is.
            if (w && qobject_cast<QComboBox*>(w->parentWidget()) && !enterOrder_.contains(w))
                w = w->parentWidget();
            const int at = enterOrder_.indexOf(w);
            // With 12 entries, Enter on FindEd3 (index 10) focuses BitBtn1 (index 11). BitBtn1 is
            // last and has no successor, so its Enter goes on to the base filter.
            if (at >= 0 && at + 1 < enterOrder_.size()) {
                enterOrder_[at + 1]->setFocus(Qt::TabFocusReason);
                // Returning true consumes the key, so nothing else acts on that Enter.
                return true;
            }
        }
    }
    return MdiChildForm::eventFilter(o, e);
}
