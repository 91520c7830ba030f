// A real drag source for the end-to-end tests, behaving as a file manager
// does: a window that, pressed, drags one file (text/uri-list) offering a
// copy or a move, deletes the file when told it was moved, prints what the
// drop target told it as the name of the Qt::DropAction ("IgnoreAction",
// "CopyAction", "MoveAction", "LinkAction") and exits. With --target it is
// instead a window that takes every drop, as a file manager's folder does:
// the check that a drag from the source can be told anything else.
//
//   kestrova-drag-source FILE X Y         window "drag-source"
//   kestrova-drag-source --target X Y     window "drop-target"
//
// Either window is 120 × 80 at root (X, Y).
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* ActionName(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return "CopyAction";
    case Qt::MoveAction: return "MoveAction";
    case Qt::LinkAction: return "LinkAction";
    case Qt::IgnoreAction: return "IgnoreAction";
    default: return "other";
    }
}

class CDragSource final : public QWidget {
public:
    explicit CDragSource(QString strPath) : m_strPath(std::move(strPath)) {}

protected:
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() != Qt::LeftButton || m_bDragged) return;
        m_bDragged = true;
        auto* pData = new QMimeData;
        pData->setUrls({QUrl::fromLocalFile(m_strPath)});
        auto* pDrag = new QDrag(this);
        pDrag->setMimeData(pData);
        const Qt::DropAction action = pDrag->exec(Qt::CopyAction | Qt::MoveAction);
        if (action == Qt::MoveAction) QFile::remove(m_strPath);
        std::printf("%s\n", ActionName(action));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    QString m_strPath;
    bool m_bDragged = false;
};

class CDropTarget final : public QWidget {
public:
    CDropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override { pEvent->acceptProposedAction(); }
    void dropEvent(QDropEvent* pEvent) override { pEvent->acceptProposedAction(); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE|--target X Y\n", argv[0]);
        return 2;
    }
    const bool bTarget = std::strcmp(argv[1], "--target") == 0;
    CDragSource source(QString::fromLocal8Bit(argv[1]));
    CDropTarget target;
    QWidget& window = bTarget ? static_cast<QWidget&>(target) : source;
    window.setWindowTitle(bTarget ? QStringLiteral("drop-target") : QStringLiteral("drag-source"));
    window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 120, 80);
    window.show();
    return app.exec();
}
