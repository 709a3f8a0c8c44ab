/*
 * Builds in-memory datasets of fixed sample rows and registers them under the names the report
 * templates refer to. Each builder creates a MemoryDataProvider from a space-separated field list
 * and adds rows whose values sit in the same order as that list, so a column is found by its field
 * name. Values come from fixed strings and the row index alone, so each builder gives the same
 * data for the same arguments. registerAll must run before any template using these names is
 * prepared, and the tests call it again to bring back the default sizes after swapping in their
 * own providers.
 */
#pragma once
// Sample rows for the report tests and the template renderings: a photo, long Chinese texts.
#include "platform/report/reportdata.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <memory>

namespace sample {

// The string is split on single spaces, so exactly one space must separate the names; the
// resulting order is the column order that both the provider header and employee() follow.
inline QStringList fileDataFields() {
    return QString::fromUtf8(
               "员工编号 姓名 隶属部门 nodeid parentid 性别 民族 籍贯 出生年月 政治面貌 婚姻状况 身份证号 "
               "电话 地址 户口 邮编 "
               "电子邮件 学历 专业 毕业院校 行政级别 职称 职务 电脑水平 外语语种 外语水平 何时工作 工龄 特长 "
               "备注说明 户口性质 照片 职位类别 "
               "在职类别 离职类别 试用类别 合同签定日期 合同终止日期 入本单位日期 本单位工龄 离职日期 "
               "开始试用日期 终止试用日期 银行名称 银行卡号 "
               "工资等级 个人简历 暂住证号 医保证号 社保号 就业证号 血型 身高 体重 视力 驾照 护照")
        .split(QLatin1Char(' '));
}

// Paints a 150 × 200 picture on a light background: a skin-coloured ellipse for the face, and a
// shirt ellipse starting at y 120 whose lower part, reaching y 260, is cut off by the image edge.
// The result is encoded as BMP bytes, the form the 照片 field holds, and a different shirt colour
// gives each employee a picture of its own.
inline QByteArray photoBmp(QColor shirt = QColor(40, 70, 130)) {
    QImage img(150, 200, QImage::Format_RGB32);
    img.fill(QColor(120, 170, 220));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(240, 205, 175));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(45, 35, 60, 75));
    p.setBrush(shirt);
    p.drawEllipse(QRectF(15, 120, 120, 140));
    // Painting is ended before the image is saved, so the encoded bytes hold the finished drawing.
    p.end();
    QByteArray bytes;
    // QBuffer writes straight into bytes, so no file is involved; it has to be open for writing
    // before save can use it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

// Builds one row that matches fileDataFields() value for value by walking that list and picking
// each value by field name. longTexts switches 个人简历, 特长, 备注说明 and 地址 between long texts and short
// ones, so templates can be tried with stretching content; with longTexts false, 备注说明 is an empty
// string.
inline QVariantList employee(const QString& number, const QString& name, const QByteArray& photo,
                             bool longTexts) {
    const QString resume =
        QString::fromUtf8("1998年9月至2002年7月在华东理工大学化学工程与工艺专业学习，获工学学士学位；2002年7"
                          "月至2006年3月在江苏南通某精细化工有限公司任工艺技术员，"
                          "负责年产五千吨中间体装置的开车调试与日常工艺管理；2006年3月至2011年12月任该公司生"
                          "产部副经理，主持完成两次装置扩能改造，获市级科技进步三等奖；"
                          "2012年1月加入本公司，历任生产计划主管、生产部经理，2016年起兼任安全环保委员会副主"
                          "任，组织建立了公司安全生产标准化体系并通过二级达标评审。");
    const QString longText = longTexts ? resume : QString::fromUtf8("2012年加入本公司。");
    const QString skills =
        longTexts ? QString::fromUtf8("熟悉化工工艺设计与安全评价，持有注册安全工程师证书；擅长书法、羽毛球，"
                                      "曾获公司职工运动会男子单打冠军；能用英语进行日常技术交流。")
                  : QString::fromUtf8("书法");
    const QString remark = longTexts
                               ? QString::fromUtf8("2019年度公司优秀管理者；2021年参加集团中层干部培训班（三"
                                                   "个月），成绩优良；家属随迁，住房由公司协调解决。")
                               : QString();
    QVariantList r;
    for (const QString& f : fileDataFields()) {
        QVariant v;
        // The branches are tested in order, so the exact names come before the endsWith(日期) rule.
        // 职位类别 is stored as the integer 0, not as text. Every field ending in 日期, plus 出生年月 and
        // 何时工作, gets one fixed date, and nodeid and parentid share one fixed id. Any other field
        // falls to the last branch, which puts 样例 before the field's first two characters: 民族
        // becomes 样例民族 and 婚姻状况 becomes 样例婚姻.
        if (f == QStringLiteral("员工编号"))
            v = number;
        else if (f == QStringLiteral("姓名"))
            v = name;
        else if (f == QStringLiteral("照片"))
            v = photo;
        else if (f == QStringLiteral("个人简历"))
            v = longText;
        else if (f == QStringLiteral("特长"))
            v = skills;
        else if (f == QStringLiteral("备注说明"))
            v = remark;
        else if (f == QStringLiteral("职位类别"))
            v = 0;
        else if (f == QStringLiteral("性别"))
            v = QString::fromUtf8("男");
        else if (f == QStringLiteral("身份证号"))
            v = QStringLiteral("32068219800312457X");
        else if (f == QStringLiteral("地址"))
            v = longTexts ? QString::fromUtf8(
                                "江苏省南通市崇川区工农路一百二十八号文峰花园三期十七幢二单元一千二百零三室")
                          : QString::fromUtf8("南通市工农路128号");
        else if (f == QStringLiteral("户口"))
            v = QString::fromUtf8("江苏省南通市如皋市白蒲镇林梓社区居民委员会");
        else if (f == QStringLiteral("毕业院校"))
            v = QString::fromUtf8("华东理工大学化学工程与工艺专业（全日制本科）");
        else if (f == QStringLiteral("电子邮件"))
            v = QStringLiteral("zhang.jianguo@example.com.cn");
        else if (f.endsWith(QString::fromUtf8("日期")) || f == QString::fromUtf8("出生年月") ||
                 f == QString::fromUtf8("何时工作"))
            v = QStringLiteral("2012-01-05");
        else if (f == QStringLiteral("nodeid") || f == QStringLiteral("parentid"))
            v = QStringLiteral("000_001");
        else
            v = QString::fromUtf8("样例") + f.left(2);
        // Appending in loop order keeps the row aligned with the header; a skipped value would
        // shift every later column.
        r << v;
    }
    return r;
}

// Row 0 is 张建国, built with the given longTexts and the default shirt. Row 1 is 李秀英, always short
// and with another shirt colour. Tests that step the current row depend on this order.
inline std::shared_ptr<report::MemoryDataProvider> fileData(bool longTexts = true) {
    auto p = std::make_shared<report::MemoryDataProvider>(fileDataFields());
    p->addRow(employee(QStringLiteral("A0001"), QString::fromUtf8("张建国"), photoBmp(), longTexts));
    p->addRow(
        employee(QStringLiteral("A0002"), QString::fromUtf8("李秀英"), photoBmp(QColor(150, 40, 60)), false));
    return p;
}

// One row whose six values line up, in order, with the six names in the header string.
inline std::shared_ptr<report::MemoryDataProvider> info() {
    auto p = std::make_shared<report::MemoryDataProvider>(
        QString::fromUtf8("单位名称 法人代表 电话 传真 地址 邮编").split(QLatin1Char(' ')));
    p->addRow({QString::fromUtf8("南通恒信精细化工股份有限公司"), QString::fromUtf8("王志强"),
               QStringLiteral("0513-85501234"), QStringLiteral("0513-85501235"),
               QString::fromUtf8("江苏省南通市经济技术开发区通达路九十九号"), QStringLiteral("226009")});
    return p;
}

inline QStringList addBookFields() {
    return QString::fromUtf8(
               "姓 名 姓名 昵称 EMail 员工编号 声母查询 类别 手机 传呼机 性别 QQ ICQ MSN 爱好 个人主页 生日 "
               "国家 省 电话1 电话2 城市 传真 "
               "邮政编码 街道地址 公司 职位 国家1 部门 省1 电话3 城市1 电话4 邮政编码1 传真1 地址 主页 备注")
        .split(QLatin1Char(' '));
}

// Builds rows rows. Names repeat every ten rows, so row 12 is 王伟. 性别 alternates starting with 男,
// and 类别 is 客户 on rows 0, 3, 6 and so on. Fields without a branch stay empty strings.
inline std::shared_ptr<report::MemoryDataProvider> addBook(int rows) {
    auto p = std::make_shared<report::MemoryDataProvider>(addBookFields());
    const QStringList names = QString::fromUtf8("张建国 李秀英 王伟 刘芳 陈静 欧阳明辉 赵磊 孙丽娟 周杰 吴敏")
                                  .split(QLatin1Char(' '));
    for (int i = 0; i < rows; ++i) {
        QVariantList r;
        for (const QString& f : addBookFields()) {
            // 手机 is 139 followed by 10000000 + i * 7919 padded to eight digits: row 0 ends in
            // 10000000 and row 1 in 10007919. 街道地址 takes the long form on rows 0, 4, 8 and so on,
            // and otherwise the short form numbered i + 1, so row 1 gets number 2.
            if (f == QStringLiteral("姓名"))
                r << names.at(i % names.size());
            else if (f == QStringLiteral("性别"))
                r << (i % 2 ? QString::fromUtf8("女") : QString::fromUtf8("男"));
            else if (f == QStringLiteral("类别"))
                r << (i % 3 ? QString::fromUtf8("同事") : QString::fromUtf8("客户"));
            else if (f == QStringLiteral("手机"))
                r << QStringLiteral("139%1").arg(10000000 + i * 7919, 8, 10, QLatin1Char('0'));
            else if (f == QStringLiteral("电话3"))
                r << QStringLiteral("0513-8550%1").arg(1000 + i);
            else if (f == QStringLiteral("电话1"))
                r << QStringLiteral("0513-8312%1").arg(2000 + i);
            else if (f == QStringLiteral("EMail"))
                r << QStringLiteral("user%1@example.com").arg(i);
            else if (f == QStringLiteral("公司"))
                r << QString::fromUtf8("恒信化工");
            else if (f == QStringLiteral("部门"))
                r << QString::fromUtf8("生产部");
            else if (f == QStringLiteral("职位"))
                r << QString::fromUtf8("工程师");
            else if (f == QStringLiteral("街道地址"))
                r << (i % 4 == 0 ? QString::fromUtf8("江苏省南通市崇川区工农路一百二十八号文峰花园三期十七幢"
                                                     "二单元一千二百零三室（邮件请寄单位）")
                                 : QString::fromUtf8("南通市人民中路%1号").arg(i + 1));
            else
                r << QString();
        }
        p->addRow(r);
    }
    return p;
}

// The item cycles every row through five entries, and the department moves on every five rows
// through six entries, so the pairs repeat after 30 rows. Row 7 takes department 1 and item 2,
// with m = 49 % 13 = 10, w = 35 % 11 = 2 and a total of 12. The tests recompute the column sums
// with these same formulas.
inline std::shared_ptr<report::MemoryDataProvider> count(int rows) {
    auto p = std::make_shared<report::MemoryDataProvider>(
        QString::fromUtf8("隶属部门 项目 男 女 合计").split(QLatin1Char(' ')));
    const QStringList depts =
        QString::fromUtf8("总经理办公室 生产部 质量管理部 研发中心精细化学品研究所 销售部 财务部")
            .split(QLatin1Char(' '));
    const QStringList items =
        QString::fromUtf8("博士研究生 硕士研究生 大学本科 大专 中专及以下").split(QLatin1Char(' '));
    for (int i = 0; i < rows; ++i) {
        const int m = (i * 7) % 13, w = (i * 5) % 11;
        p->addRow({depts.at((i / items.size()) % depts.size()), items.at(i % items.size()), m, w, m + w});
    }
    return p;
}

// Registers the four providers under the names the shipped templates use; calling it with no
// arguments brings back the default sizes. Each call builds fresh providers.
inline void registerAll(int addBookRows = 30, int countRows = 40) {
    report::ReportDatasets::registerDataset(QStringLiteral("frDBDataSet1"), fileData());
    report::ReportDatasets::registerDataset(QStringLiteral("frinfo"), info());
    report::ReportDatasets::registerDataset(QStringLiteral("frAddBook"), addBook(addBookRows));
    report::ReportDatasets::registerDataset(QStringLiteral("frCount"), count(countRows));
}

} // namespace sample
