import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: 'Fractalume'
    keywords: 'fractalume voronoi fly-eye kaleidoscope trails bars ripple ffgl'
    mlt_service: 'frei0r.fractalume'
    qml: 'ui.qml'
}
