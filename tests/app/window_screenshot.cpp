// Takes docs/screenshot.png: opens the window, detects the agents answering at the given
// broadcast address and grabs the window once the expected number of rows is listed.
// Run it only inside a private test network (see make_screenshot.sh).
//
//   window_screenshot <output.png> <broadcast address> <rows>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"

namespace {

constexpr int kWaitMs = 15000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output.png> <broadcast address> <rows>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString broadcast = QString::fromLocal8Bit(argv[2]);
    const int rows = std::atoi(argv[3]);

    TApplication application(argc, argv);
    TFichePrincipale window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    window.EBroadcast->setText(broadcast);
    window.EFiltre->setFocus();
    QTest::mouseClick(window.btnDetecter, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (window.ListItems->rowCount() < rows && waited.elapsed() < kWaitMs) {
        QTest::qWait(50);
    }
    // The order of arrival varies from run to run; the address column does not.
    window.ListView1ColumnClick(TResultModel::ColAddress);
    QTest::qWait(200);
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%d rows listed\n", window.ListItems->rowCount());
    return window.ListItems->rowCount() == rows ? 0 : 1;
}
