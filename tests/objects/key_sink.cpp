// A window that records what is typed into it, for the key sender's desktop test: each line
// ended with Enter is written to stdout; the line "end" also ends the program.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QLineEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    edit.setMinimumWidth(300);
    QObject::connect(&edit, &QLineEdit::returnPressed, [&edit] {
        const QString line = edit.text();
        edit.clear();
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        if (line == QStringLiteral("end")) QCoreApplication::exit(0);
    });
    // A test that goes wrong must not leave the window behind.
    QTimer::singleShot(40000, [] { QCoreApplication::exit(1); });
    edit.show();
    edit.setFocus();
    return app.exec();
}
