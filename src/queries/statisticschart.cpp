/*
 * Shows Count's departments as a stacked bar chart beside the statistics grid. setDepartments
 * takes the list from queries::statisticsChart, refills the drop-down and shows one department.
 * showDepartment rebuilds the series and both axes for each choice, while the QChart held by the
 * view lives as long as the widget. fitLabels runs after each rebuild and whenever the plot area
 * changes, turning crowded category labels upright. saveAs grabs the view as it shows and writes
 * it through QSaveFile, so a failed write leaves any earlier file as it was.
 */
#include "queries/statisticschart.h"

#include "platform/text/fileerror.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

StatisticsChart::StatisticsChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatisticsChart"));

    auto* departmentLabel = new QLabel(QStringLiteral("部门："), this);
    departmentLabel->setObjectName(QStringLiteral("DepartmentLabel"));
    DepartmentCB = new QComboBox(this);
    DepartmentCB->setObjectName(QStringLiteral("DepartmentCB"));
    DepartmentCB->setAccessibleName(QStringLiteral("图表部门"));
    DepartmentCB->setToolTip(QStringLiteral("选择图表显示的部门"));
    // The box sizes itself to eight characters rather than to its longest department name, so a
    // long name does not widen the row.
    DepartmentCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DepartmentCB->setMinimumContentsLength(8);
    departmentLabel->setBuddy(DepartmentCB);
    SaveButton = new QToolButton(this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setText(QStringLiteral("保存图表"));
    SaveButton->setToolTip(QStringLiteral("把图表保存为PNG图片"));
    SaveButton->setAccessibleName(QStringLiteral("保存图表"));

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    ChartView = new QChartView(chart, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setAccessibleName(QStringLiteral("统计图表"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumWidth(300);

    empty_ = new QLabel(QStringLiteral("统计之后，这里按部门显示男女人数的图表。"), this);
    empty_->setObjectName(QStringLiteral("EmptyLabel"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(departmentLabel);
    top->addWidget(DepartmentCB, 1);
    top->addWidget(SaveButton);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(top);
    outer->addWidget(ChartView, 1);
    outer->addWidget(empty_, 1);

    connect(DepartmentCB, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { ui::guarded([this, index] { showDepartment(index); }); });
    connect(SaveButton, &QToolButton::clicked, this, [this] { ui::guarded([this] { SaveButtonClick(); }); });
    // The plot area changes when the window resizes or the axes change, so the labels are fitted
    // again each time.
    connect(chart, &QChart::plotAreaChanged, this, &StatisticsChart::fitLabels);
    // The widget starts empty: no departments, the notice shown, the view hidden and the save
    // button disabled.
    setDepartments({}, QString());
}

QChart* StatisticsChart::chart() const {
    return ChartView->chart();
}

void StatisticsChart::setDepartments(const QVector<queries::ChartDepartment>& departments,
                                     const QString& item) {
    // The text is taken before clear() wipes it, so the same department can be found again in the
    // new list.
    const QString shown = DepartmentCB->currentText();
    departments_ = departments;
    item_ = item;
    // Without the blocker, clearing and refilling would emit currentIndexChanged at each step and
    // draw half-filled states. The call at the end draws once.
    const QSignalBlocker block(DepartmentCB);
    DepartmentCB->clear();
    for (const queries::ChartDepartment& d : departments_)
        DepartmentCB->addItem(d.name);
    // The department shown stays when the new run has it too.
    const int again = DepartmentCB->findText(shown);
    // Suppose 销售部 was shown. If the new run has it at 2, index is 2; if it is gone, findText gives
    // -1 and the first department is shown. An empty run gives -1, which blanks the chart.
    const int index = departments_.isEmpty() ? -1 : qMax(again, 0);
    DepartmentCB->setCurrentIndex(index);
    // With a single department there is nothing to choose.
    DepartmentCB->setEnabled(departments_.size() > 1);
    SaveButton->setEnabled(!departments_.isEmpty());
    ChartView->setVisible(!departments_.isEmpty());
    empty_->setVisible(departments_.isEmpty());
    showDepartment(index);
}

void StatisticsChart::showDepartment(int index) {
    QChart* c = chart();
    c->removeAllSeries();
    // A removed axis is the caller's again: without the delete every department shown leaked its axes.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    // removeAllSeries has already deleted the old series, so the pointer is cleared before any
    // early return.
    series_ = nullptr;
    // An index out of range, including -1 from an empty list, leaves the chart without series,
    // axes or title.
    if (index < 0 || index >= departments_.size()) {
        c->setTitle(QString());
        return;
    }
    const queries::ChartDepartment& d = departments_[index];
    auto* men = new QBarSet(QStringLiteral("男"));
    auto* women = new QBarSet(QStringLiteral("女"));
    auto* others = new QBarSet(QStringLiteral("其他"));
    men->setColor(QColor(0x3b, 0x75, 0xaf));
    women->setColor(QColor(0xd9, 0x5f, 0x5f));
    others->setColor(QColor(0x9a, 0x9a, 0x9a));
    QStringList values;
    int highest = 0;
    bool anyOthers = false;
    for (const queries::ChartBar& b : d.bars) {
        values << b.value;
        *men << b.men;
        *women << b.women;
        *others << b.others;
        anyOthers = anyOthers || b.others != 0;
        // highest is the tallest stack, the sum of all three parts of one bar, and it sizes the
        // value axis.
        highest = qMax(highest, b.men + b.women + b.others);
    }
    series_ = new QStackedBarSeries;
    series_->append(men);
    series_->append(women);
    // Employees of neither sex get their part only where there are some.
    if (anyOthers)
        series_->append(others);
    else
        delete others;
    c->addSeries(series_);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(values);
    if (!item_.isEmpty()) axisX->setTitleText(item_);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setTitleText(QStringLiteral("人数"));
    // Whole people: ticks on whole numbers, at most ten steps.
    const int step = qMax(1, (highest + 9) / 10);
    const int top = qMax(step, ((highest + step - 1) / step) * step);
    axisY->setRange(0, top);
    axisY->setTickCount(top / step + 1);
    // Each axis is added to the chart before the series attaches to it, which is the order Qt
    // Charts requires.
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    series_->attachAxis(axisX);
    series_->attachAxis(axisY);
    c->setTitle(item_.isEmpty() ? d.name : QStringLiteral("%1 按%2统计").arg(d.name, item_));
    // Called directly, since a new department may leave the plot area the same size, and then
    // plotAreaChanged does not fire.
    fitLabels();
}

void StatisticsChart::fitLabels() {
    // There is no horizontal axis while no department is shown, and then there is nothing to fit.
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    if (!axis || axis->count() == 0) return;
    // Each category's share of the plot width: for example, 600 px over 5 values gives 120 px per
    // bar.
    const qreal room = chart()->plotArea().width() / axis->count();
    // Before the first layout the plot area can have no width.
    if (room <= 0) return;
    const QFontMetricsF metrics(axis->labelsFont());
    qreal widest = 0;
    for (const QString& label : axis->categories())
        widest = qMax(widest, metrics.horizontalAdvance(label));
    // The engine draws a label with a few pixels of margin around the text.
    const int angle = widest + 8 > room ? -90 : 0;
    if (axis->labelsAngle() != angle) axis->setLabelsAngle(angle);
}

void StatisticsChart::saveAs(const QString& fileName) {
    // The grab renders the view at its current size, so the PNG matches what is on screen.
    const QImage image = ChartView->grab().toImage();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw text::FileError(QStringLiteral("无法创建文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QImageWriter writer(&file, "png");
    // Either the writer or the commit can fail. The message gives the writer's own error when it
    // has one, and otherwise the file's error. An uncommitted QSaveFile discards its temporary
    // file.
    if (!writer.write(image) || !file.commit())
        throw text::FileError(QStringLiteral("无法写入文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName),
                                       writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                                    : file.errorString()));
}

void StatisticsChart::SaveButtonClick() {
    QString fileName = Dialogs::saveFileName(this, QStringLiteral("请选择存储文件"), QString(),
                                             QStringLiteral("PNG图片(*.png)"));
    if (fileName.isEmpty()) return;
    // "图表" becomes "图表.png", "图表.PNG" stays as it is, and "图表.jpg" becomes "图表.jpg.png".
    if (QFileInfo(fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        fileName += QStringLiteral(".png");
    saveAs(fileName);
}
