.pragma library

// Data the page screenshots share: two clients with projects, and a year of activity.

var acme = {
    "id": 1,
    "name": "Acme Corp",
    "defaultRate": 150,
    "currency": "USD",
    "roundingIncrementMin": 15,
    "roundingMode": "nearest",
    "archived": false
};

var clients = [acme, {
        "id": 2,
        "name": "Nordlicht GmbH",
        "currency": "EUR",
        "roundingIncrementMin": 0,
        "roundingMode": "nearest",
        "archived": false
    }, {
        "id": 3,
        "name": "Personal",
        "currency": "USD",
        "roundingIncrementMin": 0,
        "roundingMode": "nearest",
        "archived": false
    }];

var billing = {
    "id": 10,
    "clientId": 1,
    "name": "Billing platform",
    "billable": true,
    "hourlyRate": 165.5,
    "currency": "USD",
    "archived": false,
    "hints": {
        "appNames": [],
        "domains": [],
        "keywords": ["invoice-export", "ledger"],
        "repoPaths": ["acme-billing", "acme-ledger-service"]
    }
};

var projects = [billing, {
        "id": 11,
        "clientId": 1,
        "name": "Internal tooling",
        "billable": false,
        "currency": "USD",
        "archived": false,
        "hints": {
            "appNames": ["Terminal"],
            "domains": [],
            "keywords": [],
            "repoPaths": []
        }
    }, {
        "id": 20,
        "clientId": 2,
        "name": "Website relaunch",
        "billable": true,
        "hourlyRate": 1234567,
        "currency": "EUR",
        "archived": false,
        "hints": {
            "appNames": [],
            "domains": ["nordlicht.example"],
            "keywords": ["talvik-web"],
            "repoPaths": []
        }
    }];

var totals = {
    "10": {
        "ms": 151200000,
        "billableMs": 140400000
    },
    "20": {
        "ms": 5400000,
        "billableMs": 3600000
    }
};

// Every weekday of the current year up to today, with a few long days and a few gaps.
function year() {
    const now = new Date();
    const calendar = [];
    let seed = 7;
    let total = 0;
    let busiest = 0;
    let busiestDate = "";
    for (let d = new Date(now.getFullYear(), 0, 1); d <= now; d.setDate(d.getDate() + 1)) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        const weekend = d.getDay() === 0 || d.getDay() === 6;
        if (weekend && seed % 5 !== 0)
            continue;
        if (seed % 11 === 0)
            continue;
        const ms = (1 + seed % 8) * 3600000 + (seed % 60) * 60000;
        const date = d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
        calendar.push({
            "date": date,
            "activeMs": ms
        });
        total += ms;
        if (ms > busiest) {
            busiest = ms;
            busiestDate = date;
        }
    }
    return {
        "totalActiveMs": total,
        "idleMs": Math.round(total / 9),
        "activeDays": calendar.length,
        "busiestDate": busiestDate,
        "busiestMs": busiest,
        "calendar": calendar,
        "projects": [{
                "name": "acme-billing",
                "activeMs": Math.round(total * 0.46),
                "days": Math.round(calendar.length * 0.6)
            }, {
                "name": "talvik-web",
                "activeMs": Math.round(total * 0.21),
                "days": Math.round(calendar.length * 0.3)
            }, {
                "name": "dotfiles",
                "activeMs": Math.round(total * 0.01),
                "days": 4
            }],
        "apps": [{
                "name": "Code",
                "activeMs": Math.round(total * 0.52)
            }, {
                "name": "Firefox",
                "activeMs": Math.round(total * 0.23)
            }, {
                "name": "Terminal",
                "activeMs": Math.round(total * 0.12)
            }, {
                "name": "Slack",
                "activeMs": Math.round(total * 0.05)
            }]
    };
}
