/*
 * Loads a list of images when its first User appears and drops them when the last one goes, by a
 * plain count in the shared object.
 */
#include "SharedImages.h"

#include "Errors.h"

namespace CustomWidget {

namespace {

// A non-fatal error: the display goes on with a black area in its place.
constexpr short MISSING_IMAGE_ERROR = short(0x9A01);

} // namespace

SharedImages::SharedImages(QStringList paths)
    : m_paths(std::move(paths))
{
}

void SharedImages::setPaths(QStringList paths)
{
    Q_ASSERT(m_users == 0);
    m_paths = std::move(paths);
}

void SharedImages::load()
{
    m_pixmaps.clear();
    for (QString const& path : qAsConst(m_paths)) {
        QPixmap pixmap(path);
        if (pixmap.isNull())
            Kestrune::postError(MISSING_IMAGE_ERROR, QStringLiteral("Missing image %1").arg(path));
        // A null pixmap is appended too, so that each index still matches its path.
        m_pixmaps.append(pixmap);
    }
}

SharedImages::User::User(SharedImages& images)
    : m_images(images)
{
    if (m_images.m_users++ == 0)
        m_images.load();
}

SharedImages::User::~User()
{
    // The paths stay, so a later user can load the images again.
    if (--m_images.m_users == 0)
        m_images.m_pixmaps.clear();
}

} // namespace CustomWidget
