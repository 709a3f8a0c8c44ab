#include "app/mainform.h"
#include "platform/ui/childforms.h"

#include <QLineEdit>
#include <QtTest>

class FormA : public MdiChildForm {
    Q_OBJECT
  public:
    explicit FormA(QWidget* owner) : MdiChildForm(owner) {
        resize(300, 200);
        new QLineEdit(this); // something to take the focus
    }
};
class FormB : public FormA {
    Q_OBJECT
  public:
    using FormA::FormA;
};
// Like the editing windows: sets its frame's buttons when first shown.
class FormC : public FormA {
    Q_OBJECT
  public:
    using FormA::FormA;

  protected:
    void showEvent(QShowEvent* e) override {
        FormA::showEvent(e);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !framed_) {
            framed_ = true;
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        }
    }

  private:
    bool framed_ = false;
};
QPointer<FormA> formA;
QPointer<FormC> formC;
QPointer<FormB> formB;

class ChildFormsTest : public QObject {
    Q_OBJECT
    TForm1* frame = nullptr;

    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

  private slots:
    void initTestCase() {
        frame = new TForm1;
        frame->resize(1024, 768);
        frame->show();
    }

    void oneWindowPerExactClass() {
        FormA* first = ShowChildForm(formA, frame);
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(ShowChildForm(formA, frame), first);
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
        // a derived class is a class of its own
        FormB* b = ShowChildForm(formB, frame);
        QVERIFY(static_cast<QWidget*>(b) != static_cast<QWidget*>(first));
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(ShowChildForm(formA, frame), first);
    }

    void minimisedComesBackRestored() {
        FormA* a = ShowChildForm(formA, frame);
        QMdiSubWindow* sub = frame->mdiArea()->subWindowList().first();
        for (QMdiSubWindow* s : frame->mdiArea()->subWindowList())
            if (s->widget() == a) sub = s;
        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        QCOMPARE(ShowChildForm(formA, frame), a);
        QVERIFY(!sub->isMinimized());
    }

    void closedWindowIsMadeAfresh() {
        QPointer<FormA> a = ShowChildForm(formA, frame);
        a->parentWidget()->close();
        settle();
        QVERIFY(a.isNull());
        QVERIFY(formA.isNull()); // the program-wide pointer does not dangle
        FormA* fresh = ShowChildForm(formA, frame);
        QVERIFY(fresh != nullptr);
        QCOMPARE(formA, fresh);
    }

    // A form's own "保存"/"退出" closes the form itself; its frame must not stay behind empty.
    void formClosingItselfTakesItsFrame() {
        QPointer<FormA> a = ShowChildForm(formA, frame);
        QPointer<QWidget> sub = a->parentWidget();
        const int before = frame->mdiArea()->subWindowList().size();
        a->close();
        settle();
        QVERIFY(a.isNull());
        QVERIFY(sub.isNull());
        QCOMPARE(frame->mdiArea()->subWindowList().size(), before - 1);
    }

    void formRefusingToCloseKeepsItsFrame() {
        QPointer<FormA> a = ShowChildForm(formA, frame);
        QPointer<QWidget> sub = a->parentWidget();
        struct Refuse : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() != QEvent::Close) return false;
                e->ignore();
                return true;
            }
        } refuse;
        a->installEventFilter(&refuse);
        a->close();
        settle();
        a->removeEventFilter(&refuse);
        QVERIFY(!a.isNull());
        QVERIFY(!sub.isNull());
        QVERIFY(sub->isVisible());
        QVERIFY(a->isVisible());
        sub->close();
        settle();
        QVERIFY(a.isNull());
    }

    // Closing an editing window opened from a form gives the focus back to that form, not to the
    // window that happens to have been opened first.
    void closingReturnsToTheWindowActiveBefore() {
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        // A the first window opened (the records centre), B opened from it, C an editing window of B.
        frame->mdiArea()->closeAllSubWindows();
        settle();
        ShowChildForm(formA, frame);
        FormB* b = ShowChildForm(formB, frame);
        QCOMPARE(frame->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(b));
        QPointer<FormC> c = ShowChildForm(formC, b);
        c->findChild<QLineEdit*>()->setFocus();
        QCOMPARE(frame->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(c.data()));
        c->close();
        settle();
        QVERIFY(c.isNull());
        QVERIFY(frame->mdiArea()->activeSubWindow());
        QCOMPARE(frame->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(b));
    }

    // An editing window returns to the form that opened it, even when another window (or the department
    // picker, a dialog of its own) was in front in between.
    void closingReturnsToTheOwner() {
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        frame->mdiArea()->closeAllSubWindows();
        settle();
        FormA* a = ShowChildForm(formA, frame);
        FormB* b = ShowChildForm(formB, frame);
        QPointer<FormC> c = ShowChildForm(formC, b);
        QMdiSubWindow* cFrame = frame->mdiArea()->activeSubWindow();
        QCOMPARE(cFrame->widget(), static_cast<QWidget*>(c.data()));
        frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
        frame->mdiArea()->setActiveSubWindow(cFrame);
        c->close();
        settle();
        QVERIFY(c.isNull());
        QVERIFY(frame->mdiArea()->activeSubWindow());
        QCOMPARE(frame->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(b));
    }

    void destroyedWithItsOwner() {
        auto* owner = new QWidget;
        QPointer<FormB> b = ShowChildForm(formB, frame); // already open, owned by the frame
        b->parentWidget()->close();
        settle();
        QPointer<FormB> owned = ShowChildForm(formB, owner);
        QVERIFY(!owned.isNull());
        delete owner;
        settle();
        QVERIFY(owned.isNull());
    }

    void placedInsideTheFrame() {
        FormA* a = ShowChildForm(formA, frame);
        PlaceChildForm(a);
        const QPoint p = a->parentWidget()->pos();
        QVERIFY(p.x() >= 0 && p.y() >= 0);
        QCOMPARE(p.x(), (frame->width() - a->parentWidget()->width()) / 2);
    }
};

QTEST_MAIN(ChildFormsTest)
#include "test_childforms.moc"
