#pragma once
// The host's recall services and device-list icons. Always an inner
// component of the initialisation component, through which it reaches the
// parameter memory.
#include "host/shell/MPClientInterfaces.h"
#include "host/shell/ShellComponent.h"

#include <QString>

class IShellOwner_tollan;

namespace NS_ShellServices_tollan {

// The editor's bundle identifier.
inline constexpr char kEditorBundleIdentifier[] = "org.neblatollan.editor";

// The local-file URL text of fileName in folder; empty when there is no
// folder (an icon never points at the working directory).
QString iconUrl(const QString& folder, const QString& fileName);

} // namespace NS_ShellServices_tollan

class CompIMPServices : public TShellComponent_tollan<IMPServices, CompIMPServices> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPServices");
    static constexpr CFUUIDBytes kOwnInterface = kIMPServicesBytes;

    // Count 1, owned by the creator. owner is the initialisation component
    // behind outer; null when there is none.
    CompIMPServices(TComponentCore_tollan* outer, IShellOwner_tollan* owner);

    HRESULT fullsnap(bool flag, IMPClientProgressHandler* progress, unsigned int selection) override;
    HRESULT itemName(int number, unsigned short** out) override;
    HRESULT cancelFullsnap() override;
    HRESULT hostIcons(unsigned short** offIcon, unsigned short** onIcon) override;
    HRESULT fullsnapFeatures(UINT32* count, unsigned short** description, UINT32* selection, bool* offline,
                             UINT32* reserved) override;

    // Where hostIcons looks; the editor bundle's resources folder unless set.
    void setResourcesFolder(const QString& folder) { m_resourcesFolder = folder; }

protected:
    ~CompIMPServices() override;

private:
    friend class TShellComponent_tollan<IMPServices, CompIMPServices>;
    QString resourcesFolder() const;

    IShellOwner_tollan* m_owner;
    QString m_resourcesFolder;
};
