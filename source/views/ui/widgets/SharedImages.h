#pragma once

#include <QPixmap>
#include <QStringList>
#include <QVector>

namespace CustomWidget {

// Images shared by every widget of one kind: the first widget loads them and
// the last one releases them, so no pixmap outlives the application object.
// A missing image is reported once, naming its path, and stays null.
class SharedImages
{
public:
    explicit SharedImages(QStringList paths);

    // Each widget holds one of these for its life.
    class User
    {
    public:
        explicit User(SharedImages& images);
        ~User();
        User(User const&) = delete;
        User& operator=(User const&) = delete;

    private:
        SharedImages& m_images;
    };

    // The path list may change only while no widget uses the images.
    void setPaths(QStringList paths);
    QPixmap const& at(int index) const { return m_pixmaps.at(index); }
    int size() const { return m_paths.size(); }
    bool isLoaded() const { return m_users > 0; }

private:
    void load();

    QStringList m_paths;
    QVector<QPixmap> m_pixmaps;
    int m_users = 0;
};

} // namespace CustomWidget
