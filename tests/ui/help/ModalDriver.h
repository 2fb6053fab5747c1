#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vorel::testing {

// Runs act on the modal window about to be shown, once its loop runs; act
// must close it. Call it just before the call that shows the window. A
// window act leaves open is a failure, and is closed so the test goes on.
inline void WhenModal(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr) << "no modal window open";
    act(*modal);
    if (modal->isVisible()) {
      ADD_FAILURE() << "the modal window is still open";
      modal->close();
    }
  });
}

}  // namespace vorel::testing
