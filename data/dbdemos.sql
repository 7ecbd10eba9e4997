-- The demo database: a small shop with customers, products, orders and their lines.
-- Built into Data/dbdemos.db3 beside the program by the sqlite3 shell.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE categories (
    category_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE products (
    product_id INTEGER PRIMARY KEY,
    category_id INTEGER NOT NULL REFERENCES categories (category_id),
    name TEXT NOT NULL,
    unit_price NUMERIC NOT NULL CHECK (unit_price >= 0),
    in_stock INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE customers (
    customer_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    city TEXT,
    email TEXT
);

CREATE TABLE orders (
    order_id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers (customer_id),
    order_date TEXT NOT NULL,
    total NUMERIC NOT NULL DEFAULT 0
);

CREATE TABLE order_items (
    order_id INTEGER NOT NULL REFERENCES orders (order_id) ON DELETE CASCADE,
    line_no INTEGER NOT NULL,
    product_id INTEGER NOT NULL REFERENCES products (product_id),
    quantity INTEGER NOT NULL CHECK (quantity > 0),
    unit_price NUMERIC NOT NULL,
    PRIMARY KEY (order_id, line_no)
);

CREATE INDEX idx_orders_customer ON orders (customer_id);

-- An order's total follows its lines.
CREATE TRIGGER trg_order_items_total AFTER INSERT ON order_items
BEGIN
    UPDATE orders SET total = total + NEW.quantity * NEW.unit_price WHERE order_id = NEW.order_id;
END;

CREATE VIEW customer_totals AS
SELECT c.customer_id, c.name, c.city, count(o.order_id) AS orders, coalesce(sum(o.total), 0) AS spent
FROM customers c LEFT JOIN orders o ON o.customer_id = c.customer_id
GROUP BY c.customer_id, c.name, c.city;

INSERT INTO categories (category_id, name) VALUES
    (1, 'Beverages'), (2, 'Bakery'), (3, 'Dairy'), (4, 'Produce'), (5, 'Household');

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO products (product_id, category_id, name, unit_price, in_stock)
SELECT i, (i - 1) % 5 + 1, 'Product ' || i, round(1.5 + (i * 37 % 200) / 10.0, 2), i * 13 % 90 FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO customers (customer_id, name, city, email)
SELECT i, 'Customer ' || i,
       CASE i % 4 WHEN 0 THEN 'Leeds' WHEN 1 THEN 'York' WHEN 2 THEN 'Bath' ELSE 'Hull' END,
       'customer' || i || '@example.com' FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO orders (order_id, customer_id, order_date)
SELECT i, (i * 7) % 50 + 1, date('2024-01-01', '+' || (i * 3) || ' days') FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO order_items (order_id, line_no, product_id, quantity, unit_price)
SELECT (i - 1) % 120 + 1, (i - 1) / 120 + 1, (i * 11) % 40 + 1, i % 5 + 1,
       (SELECT unit_price FROM products WHERE product_id = (i * 11) % 40 + 1) FROM n;

COMMIT;
