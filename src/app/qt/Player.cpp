#include "app/qt/Player.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <exception>

#include "play/PlayForm.h"

TPlayer::TPlayer(const std::function<void()>& LoadMessages) {
  LoadMessages();
  Form = std::make_unique<TForm6>(Platform);
  Platform.Window().Show();
}

TPlayer::~TPlayer() = default;

void TPlayer::LoadAtStart(const std::string& FileName) {
  // The remembered folder is taken from the name, so it must be a full one.
  const std::string fullName = FromQString(QFileInfo(ToQString(FileName)).absoluteFilePath());
  QTimer::singleShot(0, Platform.MainWidget(), [this, fullName] {
    Platform.ChooseNextOpenDialogFile(fullName);
    Platform.Deliver([this] { Form->CancelButton->OnClick(); });
  });
}

int RunPlayer(const QStringList& Arguments, const std::function<void()>& LoadMessages) {
  std::unique_ptr<TPlayer> player;
  try {
    player = std::make_unique<TPlayer>(LoadMessages);
  } catch (const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QString::fromUtf8(error.what()), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
  }
  if (!Arguments.isEmpty()) {
    player->LoadAtStart(FromQString(Arguments.first()));
  }
  return player->Platform.Run();
}
