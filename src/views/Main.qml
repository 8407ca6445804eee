import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    title: "Tavro"
    minimumHeight: 600
}
