import QtQuick
import Tavro
import "Fixtures.js" as Fixtures

// The client form editing a client.
ClientForm {
    existing: Fixtures.acme
}
