#pragma once
// What the main window opens from the side registers (one window of each at a time).
class QWidget;

namespace registers {
QWidget* showBasicData(QWidget* owner);    // "基础数据维护"
QWidget* showUnitInfo(QWidget* owner);     // "单位信息"
QWidget* showCertificates(QWidget* owner); // "证件管理"
QWidget* showAddressBook(QWidget* owner);  // "通讯录"
} // namespace registers
