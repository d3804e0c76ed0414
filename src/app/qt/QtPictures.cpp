#include "app/qt/QtPictures.h"

#include <QPixmap>

// Resources of a static library must be registered by hand.
static void EnsurePictures() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(pictures);
    return true;
  }();
  (void)registered;
}

QIcon PictureIcon(TButtonPicture picture) {
  EnsurePictures();
  switch (picture) {
  case TButtonPicture::LoadQuest:
    return QIcon(QPixmap(QStringLiteral(":/pictures/load.xpm")));
  case TButtonPicture::StartGame:
    return QIcon(QPixmap(QStringLiteral(":/pictures/start.xpm")));
  case TButtonPicture::None:
    break;
  }
  return QIcon();
}

QIcon WindowIcon() {
  EnsurePictures();
  return QIcon(QPixmap(QStringLiteral(":/pictures/window.xpm")));
}
