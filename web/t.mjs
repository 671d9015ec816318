import { chromium } from 'playwright-core';
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox','--disable-gpu','--disable-quic','--no-first-run','--disable-background-networking','--disable-component-update','--disable-sync'] });
for (let i = 0; i < 4; i++) {
const context = await browser.newContext();
const page = await context.newPage();
await page.goto('file:///work/wt-page/build-web/quorvel.html#demo');
await page.waitForSelector('body[data-state=ready]');
console.log(await page.evaluate(() => { const n = performance.getEntriesByType('navigation')[0]; const [d] = performance.getEntriesByName('quorvel-draft'); const [c] = performance.getEntriesByName('quorvel-core'); const [r] = performance.getEntriesByName('quorvel-core-ready'); return JSON.stringify({resp: n.responseEnd|0, inter: n.domInteractive|0, ready: r.startTime|0, start: d.startTime|0, core: c.duration|0, dur: d.duration|0}); }));
await context.close();
}
await browser.close();
