/*
 * Holds two fixed tables of lookup lists, each built on the first call and returned by reference
 * from then on. The first pairs the captions of the basic-data window with the files they edit.
 * The second pairs the record form's box names with the files they are filled from.
 */
#include "store/lookuplists.h"

namespace lookup {

const QList<EditorList>& editorLists() {
    // The basic-data window offers its choices in this order, so a new list goes where it should
    // appear.
    static const QList<EditorList> lists{
        {QStringLiteral("民族"), QStringLiteral("mz.txt")},
        {QStringLiteral("籍贯"), QStringLiteral("Gj.txt")},
        {QStringLiteral("政治面貌"), QStringLiteral("Zzmm.txt")},
        {QStringLiteral("婚姻状况"), QStringLiteral("HYZK.txt")},
        {QStringLiteral("学历"), QStringLiteral("Xy.txt")},
        {QStringLiteral("专业"), QStringLiteral("Zy.txt")},
        {QStringLiteral("职务"), QStringLiteral("ZH.txt")},
        {QStringLiteral("职称"), QStringLiteral("Zc.txt")},
        {QStringLiteral("行政级别"), QStringLiteral("Xzjb.txt")},
        {QStringLiteral("电脑水平"), QStringLiteral("DLSB.txt")},
        {QStringLiteral("外语语种"), QStringLiteral("HHHZ.txt")},
        {QStringLiteral("外语水平"), QStringLiteral("HHSB.txt")},
        {QStringLiteral("在职类别"), QStringLiteral("Zzlb.txt")},
        {QStringLiteral("离职类别"), QStringLiteral("Lzlb.txt")},
        {QStringLiteral("银行名称"), QStringLiteral("YHMC.txt")},
        {QStringLiteral("工资等级"), QStringLiteral("GZDJ.txt")},
    };
    // A function-local static is built once, and that start-up is thread-safe in C++11, so the
    // returned reference stays valid for the whole run.
    return lists;
}

const QList<FormList>& recordFormLists() {
    // Fourteen entries: 在职类别 and 离职类别 appear only in the basic-data list above.
    static const QList<FormList> lists{
        {QStringLiteral("DBMZ"), QStringLiteral("Mz.txt")},
        {QStringLiteral("DBGJ"), QStringLiteral("Gj.txt")},
        {QStringLiteral("DBZZMM"), QStringLiteral("Zzmm.txt")},
        {QStringLiteral("DBHYZK"), QStringLiteral("Hyzk.txt")},
        {QStringLiteral("DBZH"), QStringLiteral("zh.txt")},
        {QStringLiteral("DBXL"), QStringLiteral("Xy.txt")},
        {QStringLiteral("DBZC"), QStringLiteral("Zc.txt")},
        {QStringLiteral("DBDLSB"), QStringLiteral("DLSB.txt")},
        {QStringLiteral("DBHHHZ"), QStringLiteral("HHHZ.txt")},
        {QStringLiteral("DBHHSB"), QStringLiteral("HHSB.txt")},
        {QStringLiteral("DBYHMC"), QStringLiteral("YHMC.txt")},
        {QStringLiteral("DBGZDJ"), QStringLiteral("GZDJ.txt")},
        {QStringLiteral("DBZY"), QStringLiteral("zy.txt")},
        {QStringLiteral("DBXZJB"), QStringLiteral("XZJB.txt")},
    };
    return lists;
}

} // namespace lookup
