#include <QTest>
class TestCarriedLaunchers : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestCarriedLaunchers)
#include "tst_carried_launchers.moc"
