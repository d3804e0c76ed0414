/*
 * Builds icons from pictures compiled into the program, registering them before the first path is
 * looked up.
 */
#include "app/qt/QtPictures.h"

#include <QPixmap>

// Resources of a static library must be registered by hand.
static void EnsurePictures() {
  // The static's initialiser runs only on the first call; later calls skip registration.
  static const bool registered = [] {
    Q_INIT_RESOURCE(pictures);
    return true;
  }();
  (void)registered;
}

QIcon PictureIcon(ButtonPicture picture) {
  EnsurePictures();
  switch (picture) {
  case ButtonPicture::LoadQuest:
    return QIcon(QPixmap(QStringLiteral(":/pictures/load.xpm")));
  case ButtonPicture::StartGame:
    return QIcon(QPixmap(QStringLiteral(":/pictures/start.xpm")));
  case ButtonPicture::None:
    break;
  }
  // A null icon, so a button given None loses its earlier picture.
  return QIcon();
}

QIcon WindowIcon() {
  EnsurePictures();
  return QIcon(QPixmap(QStringLiteral(":/pictures/window.xpm")));
}
