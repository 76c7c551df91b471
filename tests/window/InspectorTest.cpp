#include <QtTest>
class InspectorTest : public QObject { Q_OBJECT };
QTEST_MAIN(InspectorTest)
#include "InspectorTest.moc"
